layout(location = 8) in vec4 ClipPos;
layout(location = 9) in vec4 PrevClipPos;

layout(location = 0) out vec4 gx_FragColor;
layout(location = 1) out vec4 gx_Highlight;
layout(location = 2) out vec2 gx_Velocity;
