in vec4 a_Color3;
