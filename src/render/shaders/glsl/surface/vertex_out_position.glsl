layout(location = 7) out vec4 vPos;
layout(location = 8) out vec4 ClipPos;
layout(location = 9) out vec4 PrevClipPos;
