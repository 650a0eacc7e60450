layout(std140) uniform FSUniforms
{
    vec4 u_Color1;
    vec4 u_Color2;
};

layout(location = 0) out vec4 gx_FragColor;

// Squares of 8 x 8 window pixels; the square at the window origin is u_Color2.
void main()
{
    float cx = mod(floor(gl_FragCoord.x / 8.0), 2.0);
    float cy = mod(floor(gl_FragCoord.y / 8.0), 2.0);
    float b = cx + cy == 1.0 ? 1.0 : 0.0;
    gx_FragColor = u_Color1 * b + u_Color2 * (1.0 - b);
}
