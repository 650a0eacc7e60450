// The shadow map's passes: its one-time creation, the bracket of the cast
// pass and the end of the shadowed colour pass with the depth-map overlay.
//
// The overlay's program is kept as written for the compatibility context
// that viewers use ("#version 150" with texture2D and gl_FragColor, one
// GL_QUADS primitive); a core-profile context skips the overlay with one log
// line.
#include "shell/gl/render_target.h"

#include "core/exe_path.h"
#include "core/log.h"
#include "shell/gl/gx_device.h"
#include "shell/gl/gx_immediate.h"
#include "shell/viewer/shader_program.h"
#include "shell/viewer/video_recorder.h"

#include <cmath>
#include <vector>

namespace {

// Brackets the drawing into the shadow map and handles what follows the shadowed colour pass. Init
// makes the map and the overlay's program once; after it, BeginRender keeps device state in the
// record and redirects drawing to the map, and EndCast puts the kept values back. Each value has
// one slot, so the two calls must pair up and cannot nest. EndRender can then draw the depth
// texture over the picture and save it through SaveShadowDepthMap, which reads the map's
// framebuffer.
const char* const kDebugVertex = "#version 150\nin vec3 a_Pos;\nin vec2 a_TexCoord;\nout vec2 TexCoord;\nvoid main(){\n"
                                 "\tgl_Position = vec4(a_Pos.xy, 0, 1);\n\tTexCoord = a_TexCoord;\n}\n";
// One depth value goes to red, green and blue, so near surfaces look dark and depth 1 is white.
// The core profile has neither texture2D nor gl_FragColor, which is why Init and EndRender both
// ask CoreProfile first.
const char* const kDebugFragment =
    "#version 150\nin vec2 TexCoord;\nuniform sampler2D u_shadowMap;\nvoid main() {\n"
    "\tfloat z = texture2D(u_shadowMap, TexCoord).r;\n\tgl_FragColor.r = z;\n\tgl_FragColor.g = z;\n"
    "\tgl_FragColor.b = z;\n\tgl_FragColor.a = 1.0;\n}\n";

// The debug program "Unk", kept by the map.
class SHADOW_DEBUG_PROGRAM : public GX_SHADOW_PASS_OBJECT {
public:
    SHADER_PROGRAM program;
    void Release(GX_DEVICE* device) override { program.Release(device); }
};

bool CoreProfile(GX_DEVICE* device)
{
    // Starts at 0 because a context older than OpenGL 3.2 does not know this query and leaves the
    // variable untouched; it then counts as not core.
    GLint mask = 0;
    device->gl11.glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    return (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
}

} // namespace

void GX_SHADOW_MAPPING_DATA::Init(GX_DEVICE* owner)
{
    if (!notCreated)
        return;
    // Cleared before the work starts, so a later call returns at once and does not make a second
    // map or program.
    notCreated = 0;
    GX_TEXTURE_UNITS& units = owner->textureUnits;
    // The limit is kept with the device's texture units and asked of GL while it is still unset. A
    // limit of 8192 gives a 2048 map; 16384 and 32768 both give 4096.
    if (units.maxTextureSize <= 0) {
        GLint size = 0;
        owner->gl11.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        units.maxTextureSize = size;
    }
    mapWidth = mapHeight = ShadowMapSize(units.maxTextureSize);
    Create(owner);
    auto* debug = new SHADOW_DEBUG_PROGRAM;
    debug->program.programName = "Unk";
    if (!CoreProfile(owner))
        SHADER_PROGRAM::CompileFromSources(owner, &debug->program, kDebugFragment, kDebugVertex);
    // Stored in a core profile too, with its program left uncompiled. EndRender's static_cast
    // relies on owned pointing to this type.
    owned = debug;
}

void GX_SHADOW_MAPPING_DATA::BeginRender()
{
    GLint binding = 0;
    device->gl11.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &binding);
    savedDrawFramebuffer[0] = savedDrawFramebuffer[1] = binding;
    device->gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    const int32_t rect[4] = {0, 0, mapWidth, mapHeight};
    device->SetViewport(rect);
    savedDepthFunc = int32_t(device->depthFunc);
    savedClearDepth = device->SetClearDepth(1.0);
    device->SetDepthFunc(GL_LEQUAL);
    device->gl11.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scissorWasOn = device->IsEnabledCached(GL_SCISSOR_TEST) ? 1 : 0;
    if (scissorWasOn)
        device->Disable(GL_SCISSOR_TEST);
    // The light matrix already holds projection times view, so view and model start as identity; a
    // view left in place would be applied on top of the light's.
    device->projection = lightMatrix;
    device->view.Identity();
    device->model.Identity();
}

void GX_SHADOW_MAPPING_DATA::EndCast()
{
    device->SetPolygonOffset(0.0f, 0.0f);
    // Read from the device, not from lightMatrix, so that a projection changed during the cast
    // pass is the one recorded.
    castProjection = device->projection;
    if (scissorWasOn)
        device->Enable(GL_SCISSOR_TEST);
    device->gl11.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    device->gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(savedDrawFramebuffer[0]));
    device->SetClearDepth(savedClearDepth);
    device->SetDepthFunc(GLenum(savedDepthFunc));
}

void GX_SHADOW_MAPPING_DATA::EndRender(int32_t saveRequest, int32_t showDepth)
{
    auto* debug = static_cast<SHADOW_DEBUG_PROGRAM*>(owned);
    if (showDepth && debug) {
        if (CoreProfile(device)) {
            static int logged = 0;
            if (!logged++)
                LogPrintf("Shadow map: a core-profile context cannot draw the depth map overlay; it is not shown\n");
        } else {
            GX_SCOPED_MATRICES keep(device);
            device->projection.Identity();
            device->view.Identity();
            device->model.Identity();
            const bool depthTest = device->IsEnabledCached(GL_DEPTH_TEST);
            if (depthTest)
                device->Disable(GL_DEPTH_TEST);
            {
                // The braces end the program guard before the depth test comes back; the primitive
                // guard, made later, ends before the program's.
                GX_SCOPED_PROGRAM program(device, &debug->program, "GX_SHADOW_MAPPING_DATA::EndRender");
                if (debug->program.programId >= 0) {
                    const GLint location =
                        device->gl.glGetUniformLocation(GLuint(debug->program.programId), "u_shadowMap");
                    device->gl.glUniform1i(location, 4);
                    BindShadowMap();
                    // q is the quad's height as a share of the viewport's. For 1600 x 800, q =
                    // 1600 * 0.25 / 800 = 0.5: x runs from -1 to -0.5 and y from 0 to 1, which is
                    // 400 x 400 pixels.
                    const float q = float(device->viewport[2]) * 0.25f / float(device->viewport[3]);
                    GX_SCOPED_PRIMITIVE quad(device, GL_QUADS, GX_IM_POSITIONS | GX_IM_TEXCOORDS);
                    GX_IMMEDIATE_BATCH& batch = device->immediateBatch;
                    batch.TexCoord2f(1, 0);
                    batch.Vertex3f(-0.5f, 1.0f - 2.0f * q, 0.0f);
                    batch.TexCoord2f(1, 1);
                    batch.Vertex3f(-0.5f, 1.0f, 0.0f);
                    batch.TexCoord2f(0, 1);
                    batch.Vertex3f(-1.0f, 1.0f, 0.0f);
                    batch.TexCoord2f(0, 0);
                    batch.Vertex3f(-1.0f, 1.0f - 2.0f * q, 0.0f);
                }
            }
            if (depthTest)
                device->Enable(GL_DEPTH_TEST);
        }
    }
    if (saveRequest) {
        char path[4096];
        MakeExePath(path, "%s", "ShadowDepthMap.png");
        if (!SaveShadowDepthMap(device, *this, path))
            LogPrintf("Shadow map: the depth map could not be written to \"%s\"\n", path);
    }
    device->textureUnits.UnbindUnit(GL_TEXTURE4, GL_TEXTURE_2D);
}

bool SaveShadowDepthMap(GX_DEVICE* device, const GX_SHADOW_MAPPING_DATA& map, const char* path)
{
    if (map.notCreated || map.mapWidth <= 0 || map.mapHeight <= 0)
        return false;
    const size_t count = size_t(map.mapWidth) * size_t(map.mapHeight);
    std::vector<float> depth(count);
    GX_SCOPED_FRAMEBUFFER keep(device, -1);
    device->gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(map.framebuffer));
    // With a pack buffer bound, glReadPixels would take the pointer as an offset into that buffer
    // instead of writing to depth.
    device->gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glReadPixels(0, 0, map.mapWidth, map.mapHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    // Grey, top row first (the PNG writer's order).
    std::vector<uint8_t> rgba(count * 4);
    for (int32_t y = 0; y < map.mapHeight; ++y)
        for (int32_t x = 0; x < map.mapWidth; ++x) {
            // GL returns the bottom row first, so the rows are flipped: in a map 2048 high, output
            // row 0 reads row 2047.
            const float z = depth[size_t(map.mapHeight - 1 - y) * size_t(map.mapWidth) + size_t(x)];
            const float clamped = z < 0.0f ? 0.0f : z > 1.0f ? 1.0f : z;
            uint8_t* p = &rgba[(size_t(y) * size_t(map.mapWidth) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = uint8_t(std::lround(clamped * 255.0f));
            p[3] = 255;
        }
    return WritePngFile(path, rgba.data(), map.mapWidth, map.mapHeight);
}
