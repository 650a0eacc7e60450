layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 FragColor;
