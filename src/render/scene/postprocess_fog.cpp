// Fog: distance and height fog blended over the chain's picture, coloured
// by the environment seen through each pixel or by a fixed colour, kept off
// the pixels whose stencil holds a bit of the record's mask.
#include "render/scene/postprocess_chain.h"

#include "render/shaders/shader_library.h"
#include "shell/gl/gx_device.h"

namespace TAV::POSTPROCESS::ENV_MAP {

void DATA::ApplyFog(GX_DEVICE* device)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!chain || !library)
        return;
    GX_SCOPED_DEBUG_GROUP group(device, "FOG");
    GX_SCOPED_FRAMEBUFFER keepBindings(device, -1);
    GX_SCOPED_VIEWPORT keepViewport(device);
    GX_SCOPED_BLEND keepBlend(device);
    GX_SCOPED_ENABLE stencil(device, GL_STENCIL_TEST);
    GX_SCOPED_ENABLE blend(device, GL_BLEND);

    SHADERS::IBLFog* fog = &library->IBLFog;
    GX_SCOPED_PROGRAM program(device, fog, "TAV::POSTPROCESS::ENV_MAP::DATA::ApplyFog");
    device->renderState.SetStencilFunc(GL_NOTEQUAL, 255, GLuint(FogStencilMask));
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    device->renderState.SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    device->renderState.SetBlendEquation(GL_FUNC_ADD);

    static const float kFromEnvironment[3] = {-1.0f, -1.0f, -1.0f};
    UploadInt(device, &fog->u_Depth, 0);
    UploadVec3Uniform(device, &fog->u_FOGColor, bFogFromEnvironment ? kFromEnvironment : FogColor);
    UploadVec3Uniform(device, &fog->u_FOGRange, FogRange);
    UploadFloat(device, &fog->u_FOGPower, FogPower);
    UploadFloat(device, &fog->u_FOGDensity, FogDensity);
    UploadFloat(device, &fog->u_FOGRoughness, FogRoughness);

    const GX_RENDER_TARGET& depth = chain->DepthCopy;
    const GX_RENDER_TARGET& composite = chain->Composite;
    GX_SCOPED_TEXTURE texture(device, GL_TEXTURE0, depth.colorTexture,
                              depth.samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D);
    device->gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(composite.framebuffer));
    const int32_t rect[4] = {0, 0, composite.width, composite.height};
    device->SetViewport(rect);
    // The stencil write mask stays as it is (the fog writes no stencil):
    // cleared, it would stop the next frame's stencil clear and the
    // viewport masks drawn into it.
    device->DrawFullScreenTriangle(true);
}

} // namespace TAV::POSTPROCESS::ENV_MAP
