// Culling of indirect draws on the GPU, one invocation per instance: the
// frustum, the maximum-depth pyramid and the picking identifiers decide
// which commands are kept; kept commands are packed into the output list.
// Every instance in range gets its model-view and normal matrices.
layout(local_size_x = 512, local_size_y = 1, local_size_z = 1) in;

layout(std140) uniform CSUniforms
{
    int u_bHasOcclusionTex;
    int u_bPickingIDCullingActivated;
    int u_bShowCulledObjects;
    float u_fMaxZNar;
    int u_MipCount;
    int u_PreDrawDebugMode;
};

uniform sampler2D u_Occlusion;

struct DRAW_COMMAND
{
    uint count;
    uint instanceCount;
    uint firstIndex;
    uint baseVertex;
    uint baseInstance;
};

struct BBOX
{
    vec4 Corners[8];
};

struct DEBUG_DRAW_COMMAND
{
    uint count;
    uint instanceCount;
    uint first;
    uint baseInstance;
};

struct COLOR_VERTEX
{
    vec4 Pos;
    vec4 Color;
};

layout(std430, binding = 8) buffer INPUT_DRAW_CMD_BUFFER { DRAW_COMMAND InputDrawCmds[]; };
layout(std430, binding = 9) buffer OUTPUT_DRAW_CMD_BUFFER { DRAW_COMMAND OutputDrawCmds[]; };
layout(std430, binding = 10) buffer OUTPUT_DRAW_COUNT { int DrawCount; };
layout(std430, binding = 11) buffer BBOX_BUFFER { BBOX Bboxes[]; };
layout(std430, binding = 12) buffer OUTPUT_DEBUG_DRAW_CMD_BUFFER { DEBUG_DRAW_COMMAND DebugDrawCmds[]; };
layout(std430, binding = 13) buffer _PICKER_COLOR_CULLING_BUFFER
{
    uint PickerIDsToKeepNb;
    uint PickerIDsToKeep[];
};
layout(std430, binding = 14) buffer OUTPUT_DEBUG_DRAW_COUNT { int DebugDrawCount; };
layout(std430, binding = 15) buffer OUTPUT_DEBUG_VERTICES { COLOR_VERTEX DebugVertexes[]; };

// Outside when all eight corners fail one same plane (-w to w on every
// axis, in both depth conventions).
bool InFrustum(mat4 mvp, uint i)
{
    int outside[6] = int[6](0, 0, 0, 0, 0, 0);
    for (int k = 0; k < 8; ++k) {
        vec4 p = mvp * vec4(Bboxes[i].Corners[k].xyz, 1.0);
        outside[0] += p.x > p.w ? 1 : 0;
        outside[1] += p.x < -p.w ? 1 : 0;
        outside[2] += p.y > p.w ? 1 : 0;
        outside[3] += p.y < -p.w ? 1 : 0;
        outside[4] += p.z > p.w ? 1 : 0;
        outside[5] += p.z < -p.w ? 1 : 0;
    }
    for (int t = 0; t < 6; ++t)
        if (outside[t] == 8)
            return false;
    return true;
}

// The box's screen rectangle against the pyramid level whose texels are
// about half the rectangle's size.
bool NotOccluded(mat4 mvp, uint i)
{
    if (u_ShadowmapDepthPrePass == 1 || u_bHasOcclusionTex == 0)
        return true;
    vec3 low = vec3(3.402823466e+38);
    vec3 high = vec3(-3.402823466e+38);
    bool touchesOutside = false;
    for (int k = 0; k < 8; ++k) {
        vec4 p = mvp * vec4(Bboxes[i].Corners[k].xyz, 1.0);
        p /= p.w;
        if (p.x < -1.0 || p.x > 1.0 || p.y < -1.0 || p.y > 1.0)
            touchesOutside = true;
        p.xy = clamp(p.xy * 0.5 + 0.5, 0.0, 1.0);
        low = min(low, p.xyz);
        high = max(high, p.xyz);
    }
    if (abs(high.x - low.x) < 0.001 && abs(high.y - low.y) < 0.001)
        return false;
    bool reversed = u_ReversedZ == 1;
    if (reversed && touchesOutside)
        return true;
    vec2 extent = ceil(abs(high.xy - low.xy) * vec2(textureSize(u_Occlusion, 0)));
    int level = max(0, int(ceil(log2(max(extent.x, extent.y) / 2.0))));
    ivec2 size = textureSize(u_Occlusion, level);
    ivec2 first = clamp(clamp(ivec2(floor(low.xy * vec2(size))), ivec2(0), size), ivec2(0), size - 1);
    ivec2 last = clamp(clamp(ivec2(ceil(high.xy * vec2(size))), ivec2(0), size), ivec2(0), size - 1);
    float reference = reversed ? 1.0 : 0.0;
    for (int y = first.y; y <= last.y; ++y)
        for (int x = first.x; x <= last.x; ++x) {
            float d = texelFetch(u_Occlusion, ivec2(x, y), level).r;
            reference = reversed ? min(reference, d) : max(reference, 2.0 * d - 1.0);
        }
    return reversed ? high.z >= reference : low.z - 0.000001 <= reference;
}

// The box's twelve edges in world space, green when visible, red when not.
void DebugBox(uint i, mat4 model, bool visible)
{
    const int edges[24] = int[24](0, 1, 1, 5, 5, 4, 4, 0, 1, 3, 0, 2, 4, 6, 5, 7, 2, 3, 3, 7, 7, 6, 6, 2);
    int j = atomicAdd(DebugDrawCount, 1);
    DebugDrawCmds[j] = DEBUG_DRAW_COMMAND(24u, 1u, uint(24 * j), uint(j));
    vec4 color = visible ? vec4(0.0, 1.0, 0.0, 0.1) : vec4(1.0, 0.0, 0.0, 0.7);
    for (int k = 0; k < 24; ++k)
        DebugVertexes[24 * j + k] = COLOR_VERTEX(model * vec4(Bboxes[i].Corners[edges[k]].xyz, 1.0), color);
}

// The identifier colour of a picking identifier, r its lowest byte.
uvec4 DecodeIdentifier(uint id)
{
    return uvec4(id & 255u, (id >> 8) & 255u, (id >> 16) & 255u, id >> 24);
}

void main()
{
    uint i = gl_GlobalInvocationID.x;
    if (i >= uint(Uniforms.length()) || i >= uint(InputDrawCmds.length()))
        return;
    mat4 model = Uniforms[i].u_ModelMatrix;
    mat4 modelView = u_ViewMatrix * model;
    Uniforms[i].u_ModelViewMatrix = modelView;
    Uniforms[i].u_NormalMatrix = transpose(inverse(model));
    mat4 mvp = u_ProjectionMatrix * modelView;
    bool inFrustum = InFrustum(mvp, i);
    bool visible = false;
    if (inFrustum) {
        visible = NotOccluded(mvp, i);
        if (u_bShowCulledObjects == 1)
            visible = !visible;
    }
    if (u_PreDrawDebugMode == 1 && inFrustum)
        DebugBox(i, model, visible);
    bool kept = inFrustum && visible;
    if (kept && u_bPickingIDCullingActivated == 1) {
        bool listed = false;
        for (uint k = 0u; k < PickerIDsToKeepNb; ++k)
            listed = listed || DecodeIdentifier(PickerIDsToKeep[k]) == Uniforms[i].ObjectColor;
        kept = listed;
    }
    InputDrawCmds[i].instanceCount = kept ? 1u : 0u;
    if (kept) {
        int j = atomicAdd(DrawCount, 1);
        DRAW_COMMAND command = InputDrawCmds[i];
        command.instanceCount = 1u;
        OutputDrawCmds[j] = command;
    }
}
