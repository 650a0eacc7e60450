in vec3 a_Normal;
