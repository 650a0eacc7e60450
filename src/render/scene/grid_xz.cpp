// The XZ reference grid's vertex data.
#include "render/scene/grid_xz.h"

namespace {

struct GRID_WRITER {
    float (*positions)[3];
    float (*colours)[4];
    int32_t n = 0;

    void Vertex(float x, float z, float grey)
    {
        positions[n][0] = x, positions[n][1] = 0.0f, positions[n][2] = z;
        colours[n][0] = colours[n][1] = colours[n][2] = grey;
        colours[n][3] = 1.0f;
        ++n;
    }
    // The line along Z at x = v, then the line along X at z = v.
    void LinePair(float v, float grey)
    {
        Vertex(v, -50.0f, grey);
        Vertex(v, 50.0f, grey);
        Vertex(-50.0f, v, grey);
        Vertex(50.0f, v, grey);
    }
};

bool IsMajorOrAxis(int v)
{
    return v % 10 == 0 && v != 50 && v != -50;
}

} // namespace

void BuildGridXZVertices(float positions[][3], float colours[][4], int32_t* count)
{
    GRID_WRITER w{positions, colours};
    w.LinePair(0.0f, 0.0f);
    for (int v = -50; v <= 50; v++)
        if (!IsMajorOrAxis(v))
            w.LinePair(static_cast<float>(v), 0.7f);
    for (int v = -40; v <= 40; v += 10)
        if (v != 0)
            w.LinePair(static_cast<float>(v), 0.0f);
    *count = w.n;
}
