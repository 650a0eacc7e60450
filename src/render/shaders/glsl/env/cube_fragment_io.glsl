layout(location = 0) in vec3 TexCoords;
layout(location = 0) out vec4 FragColor;
