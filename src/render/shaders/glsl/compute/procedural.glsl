// Procedural spheres, cubes and cylinders written into a vertex buffer, one
// invocation per instance; an instance whose box lies outside the frustum
// gets an instance count of 0 and leaves its vertex range as it was, and an
// instance of an unknown type draws nothing.
layout(local_size_x = 1024, local_size_y = 1, local_size_z = 1) in;

const float PI = 3.1415926535897932384626433;
const uint TYPE_SPHERE = 0u;
const uint TYPE_CUBE = 1u;
const uint TYPE_CYLINDER = 2u;

struct DRAW_ARRAYS_INDIRECT_COMMAND
{
    uint Count;
    uint InstanceCount;
    uint First;
    uint BaseInstance;
};

struct INSTANCE
{
    mat4 ModelMatrix;
    uint Type;
    uint dwDataOffset;
    uint dwDataSize;
    uint pad;
    vec4 Color;
};

struct VERTEX
{
    vec4 Pos;
    vec4 Normal;
    vec4 Color;
};

layout(std430, binding = 8) buffer INPUT_DRAW_CMD_BUFFER { DRAW_ARRAYS_INDIRECT_COMMAND InputDrawCmds[]; };
layout(std430, binding = 15) buffer INSTANCES_BUFFER { INSTANCE Instances[]; };
layout(std430, binding = 14) buffer INSTANCES_DATA_BUFFER { float InstanceData[]; };
layout(std430, binding = 13) buffer OUTPUT_VERTEX_BUFFER { VERTEX VertexBuffer[]; };

// Outside when every corner lies beyond one same side (x and y from -1 to
// 1, z from 0 or -1 to 1), the corners divided by |w|.
bool BoxInFrustum(mat4 mvp, vec3 low, vec3 high)
{
    vec3 minimum = vec3(3.402823466e+38);
    vec3 maximum = vec3(-3.402823466e+38);
    for (int k = 0; k < 8; ++k) {
        vec3 c = vec3((k & 1) != 0 ? high.x : low.x, (k & 2) != 0 ? high.y : low.y, (k & 4) != 0 ? high.z : low.z);
        vec4 p = mvp * vec4(c, 1.0);
        vec3 q = p.xyz / abs(p.w);
        minimum = min(minimum, q);
        maximum = max(maximum, q);
    }
    float zMin = u_ReversedZ == 1 ? 0.0 : -1.0;
    return !(minimum.x > 1.0 || maximum.x < -1.0 || minimum.y > 1.0 || maximum.y < -1.0 || minimum.z > 1.0 ||
             maximum.z < zMin);
}

void Put(uint at, mat4 model, vec4 p, vec3 normal, vec4 color)
{
    VertexBuffer[at] = VERTEX(model * p, vec4(normal, 0.0), color);
}

vec4 SpherePoint(int ix, int iy, int n)
{
    float theta = float(iy) * PI / float(n);
    float phi = float(ix) * 2.0 * PI / float(n);
    return vec4(sin(theta) * cos(phi), sin(theta) * sin(phi), cos(theta), 1.0);
}

void PutSpherePoint(inout uint at, mat4 model, vec4 p, vec4 color)
{
    Put(at++, model, p, normalize(mat3(model) * p.xyz), color);
}

void Sphere(uint at, mat4 model, int n, vec4 color)
{
    const vec4 north = vec4(0.0, 0.0, 1.0, 1.0);
    const vec4 south = vec4(0.0, 0.0, -1.0, 1.0);
    for (int ix = 0; ix < n; ++ix) {
        PutSpherePoint(at, model, north, color);
        PutSpherePoint(at, model, SpherePoint(ix, 0, n), color);
        PutSpherePoint(at, model, SpherePoint(ix + 1, 0, n), color);
    }
    for (int iy = 1; iy < n; ++iy)
        for (int ix = 0; ix < n; ++ix) {
            vec4 A = SpherePoint(ix, iy - 1, n), B = SpherePoint(ix, iy, n);
            vec4 C = SpherePoint(ix + 1, iy, n), D = SpherePoint(ix + 1, iy - 1, n);
            PutSpherePoint(at, model, A, color);
            PutSpherePoint(at, model, B, color);
            PutSpherePoint(at, model, C, color);
            PutSpherePoint(at, model, A, color);
            PutSpherePoint(at, model, C, color);
            PutSpherePoint(at, model, D, color);
        }
    for (int ix = 0; ix < n; ++ix) {
        PutSpherePoint(at, model, south, color);
        PutSpherePoint(at, model, SpherePoint(ix + 1, n - 1, n), color);
        PutSpherePoint(at, model, SpherePoint(ix, n - 1, n), color);
    }
}

// Twelve triangles and three degenerate ones at the centre; the wireframe
// factor moves each triangle towards its edge line (or axis).
void Cube(uint at, mat4 model, float side, float wire, vec4 color)
{
    float o = side * 0.5;
    vec3 points[15] = vec3[15](vec3(o, o, o), vec3(o, o, -o), vec3(-o, o, -o), vec3(-o, o, o), vec3(o, -o, o),
                               vec3(o, -o, -o), vec3(-o, -o, -o), vec3(-o, -o, o), vec3(0.0, o, 0.0), vec3(0.0, -o, 0.0),
                               vec3(o, 0.0, 0.0), vec3(-o, 0.0, 0.0), vec3(0.0, 0.0, o), vec3(0.0, 0.0, -o), vec3(0.0));
    const int solid[45] = int[45](0, 1, 3, 1, 2, 3, 4, 7, 5, 5, 7, 6, 4, 5, 0, 0, 5, 1, 5, 6, 1, 1, 6, 2, 0, 3, 4, 7, 4, 3,
                                  3, 2, 7, 6, 7, 2, 14, 14, 14, 14, 14, 14, 14, 14, 14);
    const int wireframe[45] = int[45](0, 1, 0, 2, 1, 2, 2, 3, 2, 0, 3, 0, 4, 5, 4, 6, 5, 6, 6, 7, 6, 4, 7, 4, 0, 4, 0, 1, 5,
                                      1, 2, 6, 2, 3, 7, 3, 8, 9, 8, 10, 11, 10, 12, 13, 12);
    for (int k = 0; k < 45; ++k) {
        int t = k / 3;
        vec3 normal;
        if (t < 12) {
            vec3 A = points[solid[3 * t]], B = points[solid[3 * t + 1]], C = points[solid[3 * t + 2]];
            normal = cross(B - A, C - A);
        } else {
            normal = t == 12 ? vec3(1.0, 0.0, 0.0) : t == 13 ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0);
        }
        vec3 p = mix(points[solid[k]], points[wireframe[k]], wire);
        VertexBuffer[at + uint(k)] = VERTEX(model * vec4(p, 1.0), model * vec4(normal, 0.0), color);
    }
}

// Bottom circle of radius 1 at z = 0, top circle of radius r at z = 1; the
// smooth-normal ratio blends the sides' face normal with the radial one.
void Cylinder(uint at, mat4 model, float r, int slices, float smoothness, vec4 color)
{
    mat3 R = mat3(model);
    for (int x = 0; x < slices; ++x) {
        float a0 = float(x) * 2.0 * PI / float(slices);
        float a1 = float(x + 1) * 2.0 * PI / float(slices);
        vec4 A = vec4(sin(a0), cos(a0), 0.0, 1.0);
        vec4 B = vec4(sin(a1), cos(a1), 0.0, 1.0);
        vec4 D = vec4(r * sin(a0), r * cos(a0), 1.0, 1.0);
        vec4 C = vec4(r * sin(a1), r * cos(a1), 1.0, 1.0);
        vec3 F = R * cross(A.xyz - B.xyz, C.xyz - B.xyz);
        vec3 NA = normalize(F + (R * vec3(A.xy, 0.0) - F) * smoothness);
        vec3 NB = normalize(F + (R * vec3(B.xy, 0.0) - F) * smoothness);
        vec3 down = normalize(R * vec3(0.0, 0.0, -1.0));
        vec3 up = normalize(R * vec3(0.0, 0.0, 1.0));
        Put(at++, model, vec4(0.0, 0.0, 0.0, 1.0), down, color);
        Put(at++, model, A, down, color);
        Put(at++, model, B, down, color);
        Put(at++, model, vec4(0.0, 0.0, 1.0, 1.0), up, color);
        Put(at++, model, C, up, color);
        Put(at++, model, D, up, color);
        Put(at++, model, A, NA, color);
        Put(at++, model, C, NB, color);
        Put(at++, model, B, NB, color);
        Put(at++, model, A, NA, color);
        Put(at++, model, D, NA, color);
        Put(at++, model, C, NB, color);
    }
}

void main()
{
    uint i = gl_GlobalInvocationID.x;
    if (i >= uint(InputDrawCmds.length()))
        return;
    mat4 model = Instances[i].ModelMatrix;
    mat4 mvp = u_ProjectionMatrix * u_ViewMatrix * model;
    uint first = InputDrawCmds[i].First;
    uint type = Instances[i].Type;
    uint data = Instances[i].dwDataOffset;
    vec3 low, high;
    if (type == TYPE_SPHERE) {
        low = vec3(-1.0);
        high = vec3(1.0);
    } else if (type == TYPE_CUBE) {
        float o = InstanceData[data] * 0.5;
        low = vec3(-o);
        high = vec3(o);
    } else if (type == TYPE_CYLINDER) {
        float extent = max(InstanceData[data], 1.0);
        low = vec3(-extent, -extent, 0.0);
        high = vec3(extent, extent, 1.0);
    } else {
        InputDrawCmds[i].InstanceCount = 0u;
        return;
    }
    bool inside = BoxInFrustum(mvp, low, high);
    InputDrawCmds[i].InstanceCount = inside ? 1u : 0u;
    if (!inside)
        return;
    vec4 color = Instances[i].Color;
    if (type == TYPE_SPHERE)
        Sphere(first, model, floatBitsToInt(InstanceData[data]), color);
    else if (type == TYPE_CUBE)
        Cube(first, model, InstanceData[data], InstanceData[data + 1u], color);
    else
        Cylinder(first, model, InstanceData[data], floatBitsToInt(InstanceData[data + 1u]), InstanceData[data + 2u], color);
}
