layout(location = 3) in vec2 inTexCoord;
