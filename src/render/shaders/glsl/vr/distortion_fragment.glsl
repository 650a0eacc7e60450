// Black where the green coordinates leave the image on two counts (near the
// corners); elsewhere each channel read at its own coordinates.
uniform sampler2D mytexture;
noperspective in vec2 v2UVred;
noperspective in vec2 v2UVgreen;
noperspective in vec2 v2UVblue;
out vec4 outputColor;

void main()
{
    bvec2 below = lessThan(v2UVgreen, vec2(0.05));
    bvec2 above = greaterThan(v2UVgreen, vec2(0.95));
    int outside = int(below.x) + int(below.y) + int(above.x) + int(above.y);
    if (outside > 1) {
        outputColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    outputColor = vec4(texture(mytexture, v2UVred).r, texture(mytexture, v2UVgreen).g, texture(mytexture, v2UVblue).b, 1.0);
}
