layout(location = 1) out vec3 nNormal;
