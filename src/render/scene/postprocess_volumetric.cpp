// Volumetric light: the scene's depth copied into the record's depth target,
// the light scattered along each view ray marched through the shadow map by
// the compute program into the light target, then box-filtered and added to
// the chain's picture.
#include "render/scene/postprocess_chain.h"

#include "render/shaders/shader_library.h"
#include "shell/gl/gx_device.h"

namespace TAV::POSTPROCESS::VOLUMETRIC_LIGHTING {

void Apply(GX_DEVICE* device, DATA& record)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!record.chain || !library || !device)
        return;
    ::TAV::POSTPROCESS::DATA& chain = *record.chain;
    GX_DEVICE& d = *device;
    GX_SCOPED_DEBUG_GROUP group(device, "VOLUMETRIC_LIGHTING");
    record.Device = device;
    record.Resize(GLuint(chain.Composite.framebuffer));

    // Only the depth has a destination.
    d.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(chain.SceneCopy.framebuffer));
    d.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(record.DepthFramebuffer));
    d.gl.glBlitFramebuffer(0, 0, record.Width, record.Height, 0, 0, record.Width, record.Height,
                           GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);

    {
        SHADERS::VolumetricLighting* program = &library->VolumetricLighting;
        GX_SCOPED_PROGRAM current(device, program, "TAV::POSTPROCESS::VOLUMETRIC_LIGHTING::DATA::Apply");
        UploadFloat(device, &program->u_Scattering, record.Scattering);
        UploadInt(device, &program->u_Depth, 1);
        // The light matrix and warp of the last cast pass come with the
        // scene uniforms at the dispatch.
        GX_SCOPED_TEXTURE depth(device, GL_TEXTURE1, record.DepthTarget.colorTexture, GL_TEXTURE_2D);
        d.shadowMap.BindShadowMap();
        d.gl.glBindImageTexture(0, GLuint(record.LightTarget.colorTexture), 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA8);
        // Each invocation writes a 2 x 2 block: groups of 8 x 8 cover 16 x 16
        // texels, and the last partial group covers the target's edge.
        const GLuint groupsX = GLuint((record.LightTarget.width + 15) / 16);
        const GLuint groupsY = GLuint((record.LightTarget.height + 15) / 16);
        d.DispatchCompute(groupsX, groupsY, 1, true);
        d.gl.glBindImageTexture(0, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA8);
        d.shadowMap.EndRender(0, 0);
    }
    // The image writes must land before the apply samples them.
    d.gl.glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);

    d.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(chain.Composite.framebuffer));
    if (!record.bApply)
        return;
    GX_SCOPED_VIEWPORT keepViewport(device);
    GX_SCOPED_BLEND keepBlend(device);
    GX_SCOPED_ENABLE blend(device, GL_BLEND);
    GLboolean depthWrites = GL_TRUE;
    d.gl11.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    d.gl11.glDepthMask(GL_FALSE);
    d.renderState.SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    d.renderState.SetBlendEquation(GL_FUNC_ADD);
    {
        GX_SCOPED_PROGRAM current(device, &library->VolumetricApply, "TAV::POSTPROCESS::VOLUMETRIC_LIGHTING::DATA::Apply");
        GX_SCOPED_TEXTURE light(device, GL_TEXTURE0, record.LightTarget.colorTexture, GL_TEXTURE_2D);
        const int32_t rect[4] = {0, 0, record.Width, record.Height};
        device->SetViewport(rect);
        device->DrawFullScreenTriangle(true);
    }
    d.gl11.glDepthMask(depthWrites);
}

} // namespace TAV::POSTPROCESS::VOLUMETRIC_LIGHTING
