in vec3 a_Pos;
