// Neighbourhood blending: the frame, the blending weights, and the +x/+y
// neighbours' coordinates from the vertex stage.
uniform sampler2D u_ColorTex;
uniform sampler2D u_BlendTex;

layout(location = 0) in vec2 TexCoord;
layout(location = 2) in vec4 Offset;
layout(location = 0) out vec4 FragColor;
