layout(location = 3) out vec2 TexCoord;
