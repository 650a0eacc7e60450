// The anti-aliasing programs' own block: which sub-sample of the temporal
// scheme the frame is (-1: a single frame).
layout(std140) uniform SMAAUniforms
{
    int u_FrameIndice;
};
