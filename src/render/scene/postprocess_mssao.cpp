// Multi-resolution ambient occlusion: targets, the sample table, the pass
// and its two steps (occlusion of one level, blur and upsample of one level
// onto the next finer one).
//
// Every level is 1/2^k of the viewport, rounded up; each layered atlas holds
// its level's texels deinterleaved 4 x 4 into 16 slices, so that the
// occlusion program reads neighbours 4 texels apart as adjacent ones. The
// occlusion targets are R8: values above 1 (surfaces bending away) store 1.
//
// Index of this file:
// [SECTION] Targets and tables
// [SECTION] Pass
// [SECTION] Levels
#include "render/scene/postprocess_mssao.h"

#include "render/scene/postprocess_chain.h"
#include "render/shaders/shader_library.h"
#include "shell/gl/gx_device.h"

#include <cmath>
#include <cstring>

namespace TAV::POSTPROCESS::MSSAO {

//-------------------------------------------------------------------------
// [SECTION] Targets and tables
//-------------------------------------------------------------------------

const TARGET_LAYOUT& TargetLayout(int32_t index)
{
    // The rows follow the TARGET enum, so a new target needs its row at the same position; index
    // is not range-checked. An atlas has a shift two higher than its level, since deinterleaving 4
    // x 4 divides each side by 4. At 1920 x 1080, DS2x (shift 1) is 960 x 540 and DS2xAtlas (shift
    // 3) is 240 x 135 in 16 slices; DS4xAtlas (shift 4) is 120 x 68, because 67.5 rounds up.
    static const TARGET_LAYOUT kLayouts[TARGET_COUNT] = {
        {GL_RGBA8, 0, 0},  {GL_DEPTH32F_STENCIL8, 0, 0}, {GL_R32F, 0, 0}, {GL_R32F, 0, 0},
        {GL_RG32F, 1, 0},  {GL_RG32F, 2, 0},  {GL_RG32F, 3, 0},  {GL_RG32F, 4, 0},
        {GL_RG32F, 3, 1},  {GL_RG32F, 4, 1},  {GL_RG32F, 5, 1},  {GL_RG32F, 6, 1},
        {GL_R8, 1, 0},     {GL_R8, 2, 0},     {GL_R8, 3, 0},     {GL_R8, 4, 0},
        {GL_R8, 1, 0},     {GL_R8, 2, 0},     {GL_R8, 3, 0},
        {GL_R8, 0, 0},
    };
    return kLayouts[index];
}

namespace {

// The constants of the occlusion program, computed once. Both arrays share one index, so entry i
// of each belongs to the same sample distance r[i].
struct SAMPLE_TABLE {
    float thickness[12];
    float weights[12];
    // Each weight is its factor times the thickness at that distance. For i = 3, r is 0.64, the
    // thickness sqrt(0.36) = 0.6 and the raw weight 4 * 0.6 = 2.4; the raw sum is about 25.09,
    // which leaves a final weight of about 0.096.
    SAMPLE_TABLE()
    {
        static const float r[12] = {0.04f, 0.16f, 0.36f, 0.64f, 0.08f, 0.20f, 0.40f, 0.68f, 0.32f, 0.52f, 0.80f, 0.72f};
        // Distances 0, 2, 5, 7 and 9 are not sampled.
        static const float factor[12] = {0, 4, 0, 4, 4, 0, 8, 0, 4, 0, 8, 4};
        float sum = 0.0f;
        for (int i = 0; i < 12; ++i) {
            thickness[i] = std::sqrt(1.0f - r[i]);
            weights[i] = factor[i] * thickness[i];
            sum += weights[i];
        }
        // Dividing by the sum makes the weights add up to 1, so changing one factor rescales the
        // others and leaves the total unchanged.
        for (float& w : weights)
            w /= sum;
    }
};

// The function-local static is built on the first call and lives until the program ends, so the
// pointers handed out below stay valid.
const SAMPLE_TABLE& Samples()
{
    static const SAMPLE_TABLE kTable;
    return kTable;
}

// Binds mip level 0 as an image. An atlas is bound with its slices together so that one dispatch
// can reach all 16; a flat target is bound as a single layer. The image format comes from the
// target itself and has to agree with the format the program declares for that unit.
void BindImage(GX_DEVICE* device, GLuint unit, const GX_RENDER_TARGET& target)
{
    device->gl.glBindImageTexture(unit, GLuint(target.colorTexture), 0, target.layered ? GL_TRUE : GL_FALSE, 0,
                                  GL_READ_WRITE, target.colorFormat);
}

// Frees image units 0 to count - 1. Texture 0 detaches the unit, so the format passed here has no
// effect.
void UnbindImages(GX_DEVICE* device, GLuint count)
{
    for (GLuint unit = 0; unit < count; ++unit)
        device->gl.glBindImageTexture(unit, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R8);
}

// One byte is enough because the target is R8, where 255 reads back as 1.0, the unoccluded value.
void ClearToOne(GX_DEVICE* device, GX_RENDER_TARGET& target)
{
    static const uint8_t kOne = 255;
    target.Clear(device, &kOne, 0, nullptr);
}

// -1 stands for "no framebuffer". Writing it back after the delete makes a second release do
// nothing and lets InitTargets create a new name.
void DeleteFramebuffer(GX_DEVICE* device, int32_t* name)
{
    if (*name == -1)
        return;
    const GLuint n = GLuint(*name);
    device->gl.glDeleteFramebuffers(1, &n);
    *name = -1;
}

// A template because the two upsample programs are separate classes that declare these uniforms
// under the same names; a program without one of them fails to compile here.
template <class PROGRAM>
void SetUpsampleRecords(PROGRAM* p, GX_DEVICE* device, const float invLow[2], const float invHigh[2],
                        float noiseFilter, float stepSize, float blurTolerance, float upsampleTolerance)
{
    const float low[4] = {invLow[0], invLow[1], 0.0f, 0.0f};
    const float high[4] = {invHigh[0], invHigh[1], 0.0f, 0.0f};
    UploadVec4Uniform(device, &p->InvLowResolution, low);
    UploadVec4Uniform(device, &p->InvHighResolution, high);
    UploadFloat(device, &p->NoiseFilterStrength, noiseFilter);
    UploadFloat(device, &p->StepSize, stepSize);
    UploadFloat(device, &p->kBlurTolerance, blurTolerance);
    UploadFloat(device, &p->kUpsampleTolerance, upsampleTolerance);
    // These units must match the texture bindings in UpsampleOcclusion: 0 low depth, 1 high depth,
    // 2 low occlusion.
    UploadInt(device, &p->LoResDB, 0);
    UploadInt(device, &p->HiResDB, 1);
    UploadInt(device, &p->LoResAO1, 2);
}

} // namespace

// Twelve floats each, owned by the static table; callers must not free them.
const float* SampleThickness() { return Samples().thickness; }
const float* SampleWeights() { return Samples().weights; }

void SetUpsampleBlendUniforms(SHADER_PROGRAM* program, GX_DEVICE* device, const float invLow[2],
                              const float invHigh[2], float noiseFilter, float stepSize, float blurTolerance,
                              float upsampleTolerance)
{
    // The cast is unchecked: the caller must pass the blend program, the one of the two that has
    // HiResAO.
    auto* p = static_cast<SHADERS::MSSAOUpsampleBlend*>(program);
    SetUpsampleRecords(p, device, invLow, invHigh, noiseFilter, stepSize, blurTolerance, upsampleTolerance);
    UploadInt(device, &p->HiResAO, 3);
}

void SetUpsampleUniforms(SHADER_PROGRAM* program, GX_DEVICE* device, const float invLow[2], const float invHigh[2],
                         float noiseFilter, float stepSize, float blurTolerance, float upsampleTolerance)
{
    // Unchecked as well; this one expects the program without a high-level occlusion input.
    SetUpsampleRecords(static_cast<SHADERS::MSSAOUpsample*>(program), device, invLow, invHigh, noiseFilter, stepSize,
                       blurTolerance, upsampleTolerance);
}

void DATA::InitTargets(GX_DEVICE* device, int32_t neutralOnly)
{
    const int32_t w = device->viewport[2], h = device->viewport[3];
    // Both paths below compare against the same stored size. After Release it is -1 x -1, which no
    // viewport matches, so the next call builds again.
    const bool resized = w != Width || h != Height;
    GX_SCOPED_FRAMEBUFFER keep(device, -1);
    // The cheap path gives the lit programs a neutral texture to sample without building the
    // working targets. At an unchanged size it leaves the result as it is, whether neutral or
    // computed.
    if (neutralOnly) {
        if (!resized)
            return;
        Width = w;
        Height = h;
        // The other targets are of the old size: dropped, so that the next
        // full build makes them again at this one.
        for (int32_t i = 0; i < ResultSSAO; ++i)
            targets[i].Release(device);
        // These settings repeat the last row of the layout table, so the two have to change
        // together.
        GX_RENDER_TARGET& result = targets[ResultSSAO];
        result.colorFormat = GL_R8;
        result.downscaleShift = 0;
        result.layered = 0;
        result.Create(device, w, h);
        ClearToOne(device, result);
        return;
    }
    // The size alone does not prove a full build: the neutral path stores it too, after releasing
    // SourceColor. The texture check makes the first full call after a neutral one build
    // everything even though the size is the same.
    if (!resized && targets[SourceColor].colorTexture != -1)
        return;
    Width = w;
    Height = h;
    for (int32_t i = 0; i < TARGET_COUNT; ++i) {
        const TARGET_LAYOUT& layout = TargetLayout(i);
        GX_RENDER_TARGET& t = targets[i];
        // Format, shift, layering and sampling are set before Create, which is given the full
        // viewport size; the shift then brings each target down to its level.
        t.colorFormat = layout.format;
        t.downscaleShift = layout.shift;
        t.layered = layout.layered;
        // Reads past an edge repeat it: a border of depth 0 would stand
        // in front of everything and darken the frame's rim, and on the
        // small coarse levels every texel is near a rim.
        t.minFilter = t.magFilter = GL_NEAREST;
        t.wrapS = t.wrapT = t.wrapR = GL_CLAMP_TO_EDGE;
        t.samples = 1;
        t.Create(device, w, h);
    }
    LabelTarget(targets[ResultSSAO], device, "ResultSSAO");
    // The two framebuffer names are created once and kept across size changes. Their attachments
    // are set again in each full build, so that they refer to the current textures.
    if (CopyFramebuffer == -1)
        CopyFramebuffer = int32_t(device->NewFramebufferName());
    if (SourceFramebuffer == -1)
        SourceFramebuffer = int32_t(device->NewFramebufferName());
    device->gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(CopyFramebuffer));
    device->textureUnits.AttachTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GLuint(targets[DepthValues].colorTexture), 0);
    device->gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(SourceFramebuffer));
    device->textureUnits.AttachTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GLuint(targets[SourceColor].colorTexture), 0);
    device->textureUnits.AttachTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GLuint(targets[SourceDepth].colorTexture), 0);
    // Until the first occlusion pass has run, the result reads as unoccluded.
    ClearToOne(device, targets[ResultSSAO]);
    LastView.Identity();
}

void DATA::Release(GX_DEVICE* device)
{
    for (GX_RENDER_TARGET& t : targets)
        t.Release(device);
    DeleteFramebuffer(device, &CopyFramebuffer);
    DeleteFramebuffer(device, &SourceFramebuffer);
    Width = Height = -1;
}

//-------------------------------------------------------------------------
// [SECTION] Pass
//-------------------------------------------------------------------------

void DATA::Apply(GX_DEVICE* device, int32_t source)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    // Source -1 reads and writes through the chain, so it needs one; an explicit framebuffer works
    // without a chain.
    if (!device || !library || (source == -1 && !chain))
        return;
    GX_DEVICE& d = *device;
    GX_SCOPED_DEBUG_GROUP group(device, "MSSAO");
    LastView = d.view;
    GX_SCOPED_FRAMEBUFFER keepBindings(device, -1);
    GX_SCOPED_VIEWPORT keepViewport(device);
    // The chain's copies start at 0, 0, whereas an explicit source is read at the viewport's
    // offset. With a viewport of 100, 50, 1280, 720 the blit takes x 100 to 1380 and y 50 to 770
    // and writes it at 0, 0.
    const int32_t origin[2] = {source == -1 ? 0 : d.viewport[0], source == -1 ? 0 : d.viewport[1]};
    // Has to come before the blit, which uses the Width, Height and SourceFramebuffer set up here.
    InitTargets(device, 0);
    d.gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);

    const GLuint input = source == -1 ? GLuint(chain->SceneCopy.framebuffer) : GLuint(source);
    d.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, input);
    d.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(SourceFramebuffer));
    // Colour is copied only for bApply, since the apply step is its sole reader. A blit that
    // includes depth must use GL_NEAREST.
    d.gl.glBlitFramebuffer(origin[0], origin[1], origin[0] + Width, origin[1] + Height, 0, 0, Width, Height,
                           GL_DEPTH_BUFFER_BIT | (bApply ? GL_COLOR_BUFFER_BIT : 0), GL_NEAREST);

    const int32_t rect[4] = {0, 0, Width, Height};
    d.SetViewport(rect);
    // A blit cannot turn depth into colour, so a full-screen draw writes the depth into the R32F
    // texture DepthValues, which the first downsample program reads.
    d.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(CopyFramebuffer));
    d.textureUnits.BindTexture(0, targets[SourceDepth].colorTexture, GL_TEXTURE_2D);
    {
        // The depth values are copied as they are, whatever blend is on.
        GX_SCOPED_DISABLE noBlend(device, GL_BLEND);
        GX_SCOPED_PROGRAM copy(device, &library->CopyTexture, "TAV::POSTPROCESS::MSSAO::DATA::Apply");
        d.DrawFullScreenTriangle(true);
    }
    d.gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);

    {
        GX_SCOPED_DEBUG_GROUP downsample(device, "DOWNSAMPLE");
        // Both dispatches use the size of DS4xAtlas (shift 4), which gives one group per 16 x 16
        // viewport pixels, rounded up: 120 x 68 groups at 1920 x 1080.
        const GLuint groupsX = GLuint(targets[DS4xAtlas].width), groupsY = GLuint(targets[DS4xAtlas].height);
        {
            SHADERS::MSSAODownsample1* p = &library->MSSAODownsample1;
            GX_SCOPED_PROGRAM current(device, p, "TAV::POSTPROCESS::MSSAO::DATA::Apply");
            UploadInt(device, &p->u_Depth, 0);
            const float clip[4] = {d.clipNear, d.clipFar, 0.0f, 0.0f};
            UploadVec4Uniform(device, &p->u_ZBufferParams, clip);
            d.textureUnits.BindTexture(0, targets[DepthValues].colorTexture, GL_TEXTURE_2D);
            // The position in this list is the image unit, so the order has to agree with the
            // units the program declares.
            const int32_t images[5] = {LinearZ, DS2x, DS2xAtlas, DS4x, DS4xAtlas};
            for (GLuint unit = 0; unit < 5; ++unit)
                BindImage(device, unit, targets[images[unit]]);
            d.DispatchCompute(groupsX, groupsY, 1, true);
        }
        // The next program samples DS4x, which the previous one wrote as an image. Image writes
        // are not ordered with later texture reads by themselves, so without this barrier it could
        // read old texels.
        d.gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);
        {
            SHADERS::MSSAODownsample2* p = &library->MSSAODownsample2;
            GX_SCOPED_PROGRAM current(device, p, "TAV::POSTPROCESS::MSSAO::DATA::Apply");
            UploadInt(device, &p->DS4x, 0);
            d.textureUnits.BindTexture(0, targets[DS4x].colorTexture, GL_TEXTURE_2D);
            const int32_t images[4] = {DS8x, DS8xAtlas, DS16x, DS16xAtlas};
            for (GLuint unit = 0; unit < 4; ++unit)
                BindImage(device, unit, targets[images[unit]]);
            d.DispatchCompute(groupsX, groupsY, 1, true);
        }
        // Five units, not four: the second program reused units 0 to 3, and unit 4 still holds
        // DS4xAtlas from the first.
        UnbindImages(device, 5);
    }
    d.gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);
    static const uint8_t kZero[4] = {};
    // Relies on AO2x to AO16x being consecutive in the enum, as does the index arithmetic in the
    // occlusion loop below.
    for (int32_t level = AO2x; level <= AO16x; ++level)
        targets[level].Clear(device, kZero, 0, nullptr);

    {
        GX_SCOPED_DEBUG_GROUP render(device, "RenderOcclusion");
        // Element 5 of a perspective projection is the cotangent of half the vertical field of
        // view. For 60 degrees it is about 1.732, giving a tangent of about 0.577.
        const float tanHalfFov = float(1.0 / d.projection.m[5]);
        for (int32_t level = 0; level < 4; ++level)
            RenderOcclusion(device, targets[DS2xAtlas + level], targets[AO2x + level], tanHalfFov);
    }
    {
        GX_SCOPED_DEBUG_GROUP upsample(device, "UpsampleOcclusion");
        // The order matters: each call's output is the low occlusion of the next, from 1/16 up to
        // full size. The first starts from the raw AO16x, and the last passes null because no
        // occlusion is computed at full resolution.
        UpsampleOcclusion(device, targets[DS16x], targets[AO16x], targets[DS8x], &targets[AO8x], targets[AoMerged8x]);
        UpsampleOcclusion(device, targets[DS8x], targets[AoMerged8x], targets[DS4x], &targets[AO4x], targets[AoMerged4x]);
        UpsampleOcclusion(device, targets[DS4x], targets[AoMerged4x], targets[DS2x], &targets[AO2x], targets[AoMerged2x]);
        UpsampleOcclusion(device, targets[DS2x], targets[AoMerged2x], targets[LinearZ], nullptr, targets[ResultSSAO]);
    }

    if (bApply) {
        d.gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);
        GX_SCOPED_DEBUG_GROUP apply(device, "Apply");
        // The result goes back to where the picture came from: Composite for the chain, otherwise
        // the source framebuffer at the same offset the blit read from.
        const GLuint output = source == -1 ? GLuint(chain->Composite.framebuffer) : GLuint(source);
        d.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output);
        const int32_t applyRect[4] = {origin[0], origin[1], Width, Height};
        d.SetViewport(applyRect);
        GLboolean depthWrites = GL_TRUE;
        // The depth write mask has no scoped guard here, so it is read first and restored by hand
        // after the draw. It is off in between so that the full-screen triangle leaves the
        // picture's depth alone.
        d.gl11.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        d.gl11.glDepthMask(GL_FALSE);
        {
            GX_SCOPED_BLEND keepBlend(device);
            GX_SCOPED_ENABLE blend(device, GL_BLEND);
            // The darkened colour replaces the picture: whatever blend the
            // render state held would mix it with the undarkened one.
            d.renderState.SetBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
            d.renderState.SetBlendEquation(GL_FUNC_ADD);
            GX_SCOPED_PROGRAM current(device, &library->MSSAOApply, "TAV::POSTPROCESS::MSSAO::DATA::Apply");
            UploadInt(device, &library->MSSAOApply.u_Source, 0);
            d.textureUnits.BindTexture(0, targets[SourceColor].colorTexture, GL_TEXTURE_2D);
            // The class part points u_SSAO at unit 17, where the lit
            // programs find the result too.
            d.textureUnits.BindTexture(17, targets[ResultSSAO].colorTexture, GL_TEXTURE_2D);
            d.DrawFullScreenTriangle(true);
        }
        d.gl11.glDepthMask(depthWrites);
    }
    d.gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

//-------------------------------------------------------------------------
// [SECTION] Levels
//-------------------------------------------------------------------------

void DATA::RenderOcclusion(GX_DEVICE* device, const GX_RENDER_TARGET& atlas, const GX_RENDER_TARGET& occlusion,
                           float tanHalfFov)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!library)
        return;
    GX_DEVICE& d = *device;
    // The sampled disc is 20 atlas texels across at the view's scale.
    float multiplier = tanHalfFov * 20.0f / float(atlas.width);
    // Applies to a flat depth texture only; the four calls in Apply all pass layered atlases.
    if (!atlas.layered)
        multiplier *= 2.0f;
    // For a 240 texel wide atlas and a tangent of 0.577 the multiplier is about 0.048 and its
    // inverse about 20.8. The sample with thickness 0.6 then gets 20.8 / 0.6, about 34.6.
    const float inverseRange = 1.0f / multiplier;
    SHADERS::MSSAORender* p = &library->MSSAORender;
    GX_SCOPED_PROGRAM current(device, p, "TAV::POSTPROCESS::MSSAO::DATA::RenderOcclusion");
    UploadInt(device, &p->DepthTex, 0);
    const float slice[4] = {1.0f / float(atlas.width), 1.0f / float(atlas.height), 0.0f, 0.0f};
    UploadVec4Uniform(device, &p->gInvSliceDimension, slice);
    // RejectionFalloff must not be 0. The default of 10 uploads -0.1.
    UploadFloat(device, &p->gRejectFadeoff, -1.0f / RejectionFalloff);
    UploadFloat(device, &p->gIntensity, Intensity);
    float inverseThickness[12];
    for (int i = 0; i < 12; ++i)
        inverseThickness[i] = inverseRange / SampleThickness()[i];
    // The twelve floats go up as three vec4, so sample i is component i % 4 of vector i / 4.
    UploadVec4Array3Uniform(device, &p->gInvThicknessTable, inverseThickness);
    UploadVec4Array3Uniform(device, &p->gSampleWeightTable, SampleWeights());
    d.textureUnits.BindTexture(0, atlas.colorTexture, atlas.layered ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D);
    BindImage(device, 0, occlusion);
    // Rounded up to groups of 8 x 8 texels, with one layer of groups per slice: an atlas of 240 x
    // 135 takes 30 x 17 x 16 groups.
    d.DispatchCompute(GLuint((atlas.width + 7) / 8), GLuint((atlas.height + 7) / 8), atlas.layered ? 16u : 1u, true);
    UnbindImages(device, 1);
    // UpsampleOcclusion samples this target as a texture, so the image writes must be visible
    // before it runs.
    d.gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

void DATA::UpsampleOcclusion(GX_DEVICE* device, const GX_RENDER_TARGET& lowDepth,
                             const GX_RENDER_TARGET& lowOcclusion, const GX_RENDER_TARGET& highDepth,
                             const GX_RENDER_TARGET* highOcclusion, const GX_RENDER_TARGET& output)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!library)
        return;
    GX_DEVICE& d = *device;
    const float low = float(lowDepth.width);
    // The tolerances are exponents of ten, and the blur one is scaled by how much narrower the low
    // level is than 1920. At a width of 120 the factor is 16: 10^-7.76 * 16 is about 2.8e-7, so
    // blur, and its square too, lies just below 1.
    const float blur = 1.0f - std::pow(10.0f, BlurTolerance) * 1920.0f / low;
    const float blurTolerance = blur * blur;
    const float upsampleTolerance = std::pow(10.0f, UpsampleTolerance);
    // With the defaults this is 1 / (1 + 1e-12), practically 1; a higher NoiseFilterTolerance
    // makes it smaller.
    const float noiseFilter = 1.0f / (std::pow(10.0f, NoiseFilterTolerance) + upsampleTolerance);
    const float stepSize = 1920.0f / low;
    const float invLow[2] = {1.0f / float(lowDepth.width), 1.0f / float(lowDepth.height)};
    const float invHigh[2] = {1.0f / float(highDepth.width), 1.0f / float(highDepth.height)};
    // A null highOcclusion selects the program without the blend input. The same test must choose
    // the uniform setter below, because each setter casts to its own program class.
    SHADER_PROGRAM* program = highOcclusion ? static_cast<SHADER_PROGRAM*>(&library->MSSAOUpsampleBlend)
                                            : static_cast<SHADER_PROGRAM*>(&library->MSSAOUpsample);
    GX_SCOPED_PROGRAM current(device, program, "TAV::POSTPROCESS::MSSAO::DATA::UpsampleOcclusion");
    if (highOcclusion)
        SetUpsampleBlendUniforms(program, device, invLow, invHigh, noiseFilter, stepSize, blurTolerance,
                                 upsampleTolerance);
    else
        SetUpsampleUniforms(program, device, invLow, invHigh, noiseFilter, stepSize, blurTolerance, upsampleTolerance);
    d.textureUnits.BindTexture(0, lowDepth.colorTexture, GL_TEXTURE_2D);
    d.textureUnits.BindTexture(1, highDepth.colorTexture, GL_TEXTURE_2D);
    d.textureUnits.BindTexture(2, lowOcclusion.colorTexture, GL_TEXTURE_2D);
    if (highOcclusion)
        d.textureUnits.BindTexture(3, highOcclusion->colorTexture, GL_TEXTURE_2D);
    BindImage(device, 0, output);
    // Adding 17 rather than 15 makes the 16 x 16 groups cover at least two texels more than the
    // high level on each axis. A width of 240 gives 257 / 16 = 16 groups, where plain rounding up
    // would give 15.
    d.DispatchCompute(GLuint((highDepth.width + 17) / 16), GLuint((highDepth.height + 17) / 16), 1, true);
    UnbindImages(device, 1);
    // The next finer level samples this output as its low occlusion, so the writes have to be
    // finished for it.
    d.gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

} // namespace TAV::POSTPROCESS::MSSAO
