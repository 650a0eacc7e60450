// Post-processing pass records: size updates that run only on a change, the
// shared depth framebuffer of volumetric lighting and the depth read-back
// buffer.
#include "render/scene/postprocess_records.h"

#include "shell/gl/gx_device.h"

namespace TAV::POSTPROCESS {

namespace {

void DeleteFramebuffer(GX_DEVICE* device, int32_t* framebuffer)
{
    if (*framebuffer > 0) {
        const GLuint name = GLuint(*framebuffer);
        device->gl.glDeleteFramebuffers(1, &name);
    }
    *framebuffer = -1;
}

} // namespace

namespace VOLUMETRIC_LIGHTING {

bool DATA::Resize(uint32_t mainFramebuffer)
{
    if (!device)
        return false;
    const int32_t w = device->viewport[2], h = device->viewport[3];
    if (w == viewportWidth && h == viewportHeight)
        return false;
    viewportWidth = w;
    viewportHeight = h;
    targets[0].downscaleShift = 0;
    targets[0].colorFormat = GL_RGBA8;
    targets[0].Create(device, 0, 0);
    targets[1].downscaleShift = 0;
    targets[1].colorFormat = GL_DEPTH_COMPONENT32;
    targets[1].Create(device, 0, 0);
    // The framebuffer of the previous size is deleted, not leaked.
    DeleteFramebuffer(device, &framebuffer);
    framebuffer = int32_t(device->NewFramebufferName());
    device->gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    device->textureUnits.AttachTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GLuint(targets[1].colorTexture), 0);
    device->gl.glBindFramebuffer(GL_FRAMEBUFFER, mainFramebuffer);
    return true;
}

void DATA::Release()
{
    if (!device)
        return;
    DeleteFramebuffer(device, &framebuffer);
    targets[0].Release(device);
    targets[1].Release(device);
    viewportWidth = viewportHeight = 0;
}

} // namespace VOLUMETRIC_LIGHTING

namespace DEPTH_OF_FIELD {

bool DATA::Resize(GX_DEVICE* device)
{
    const int32_t w = device->viewport[2], h = device->viewport[3];
    if (w == viewportWidth && h == viewportHeight)
        return false;
    viewportWidth = w;
    viewportHeight = h;
    for (GX_RENDER_TARGET& t : targets) {
        t.downscaleShift = 0;
        t.colorFormat = GL_RGB8;
        t.Create(device, 0, 0);
    }
    return true;
}

void DATA::Release(GX_DEVICE* device)
{
    for (GX_RENDER_TARGET& t : targets)
        t.Release(device);
    viewportWidth = viewportHeight = 0;
}

} // namespace DEPTH_OF_FIELD

bool DEPTH_STATISTICS::Resize(GX_DEVICE* device)
{
    const int32_t w = device->viewport[2], h = device->viewport[3];
    if (w == viewportWidth && h == viewportHeight)
        return false;
    viewportWidth = w;
    viewportHeight = h;
    if (buffers[0] != -1)
        return false;
    buffers[0] = device->NewBufferName();
    buffers[1] = device->NewBufferName();
    const GLbitfield flags = GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    device->gl.glBindBuffer(GL_COPY_WRITE_BUFFER, GLuint(buffers[1]));
    device->gl.glBufferStorage(GL_COPY_WRITE_BUFFER, 8, nullptr, flags);
    mapped = device->gl.glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, 8, flags);
    device->gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return true;
}

// The buffers are unmapped and deleted with the record rather than left to
// the context's end.
void DEPTH_STATISTICS::Release(GX_DEVICE* device)
{
    if (mapped && buffers[1] > 0) {
        device->gl.glBindBuffer(GL_COPY_WRITE_BUFFER, GLuint(buffers[1]));
        device->gl.glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        device->gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    mapped = nullptr;
    for (int32_t& b : buffers) {
        device->DeleteBuffer(&b);
        b = -1;
    }
    viewportWidth = viewportHeight = 0;
}

} // namespace TAV::POSTPROCESS
