in vec2 a_TexCoord;
