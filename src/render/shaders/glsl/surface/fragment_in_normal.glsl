layout(location = 1) in vec3 nNormal;
