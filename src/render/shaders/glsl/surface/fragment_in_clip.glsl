layout(location = 8) in vec4 ClipPos;
layout(location = 9) in vec4 PrevClipPos;
