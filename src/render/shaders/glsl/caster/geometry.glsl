// The shadow casters' geometry stage: each triangle is cut at the clip-space
// edge y = 1 (only there) and warped into the trapezoidal shadow map; each
// emitted vertex carries its unwarped depth.
layout(triangles) in;
layout(triangle_strip, max_vertices = 4) out;

layout(location = 6) smooth out float smooth_corrected_z;

// x stays; the division by w = k gives x / k and (y - f) / k.
void EmitWarped(vec4 v)
{
    float zs = v.z * 0.5 + 0.5;
    float k = 1.0 - v.y * u_TrapezoidFactor;
    gl_Position = vec4(v.x, v.y - u_TrapezoidFactor, v.z * k, k);
    smooth_corrected_z = u_ReversedZ == 1 ? 2.0 * zs - 1.0 : zs;
    HandOnInstance();
    EmitVertex();
}

void TrapezoidConvert()
{
    vec4 v[3] = vec4[3](gl_in[0].gl_Position, gl_in[1].gl_Position, gl_in[2].gl_Position);
    int outside = 0;
    int lastOutside = 0;
    int lastInside = 0;
    for (int i = 0; i < 3; ++i) {
        if (v[i].y > 1.0) {
            ++outside;
            lastOutside = i;
        } else {
            lastInside = i;
        }
    }
    if (outside == 0) {
        EmitWarped(v[0]);
        EmitWarped(v[1]);
        EmitWarped(v[2]);
    } else if (outside == 1) {
        // A outside, B and C after it: the quadrilateral below the cut.
        vec4 A = v[lastOutside];
        vec4 B = v[(lastOutside + 1) % 3];
        vec4 C = v[(lastOutside + 2) % 3];
        float tB = (1.0 - A.y) / (B.y - A.y);
        float tC = (1.0 - A.y) / (C.y - A.y);
        EmitWarped(mix(A, B, tB));
        EmitWarped(B);
        EmitWarped(mix(A, C, tC));
        EmitWarped(C);
    } else if (outside == 2) {
        // A inside, B and C after it: the triangle below the cut.
        vec4 A = v[lastInside];
        vec4 B = v[(lastInside + 1) % 3];
        vec4 C = v[(lastInside + 2) % 3];
        float tB = (1.0 - A.y) / (B.y - A.y);
        float tC = (1.0 - A.y) / (C.y - A.y);
        EmitWarped(A);
        EmitWarped(mix(A, B, tB));
        EmitWarped(mix(A, C, tC));
    }
    EndPrimitive();
}

void main()
{
    TrapezoidConvert();
}
