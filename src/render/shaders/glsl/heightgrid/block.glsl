layout(std140) uniform VSUniforms
{
    vec2 u_GridWSize;
    uvec2 u_GridSize;
};
