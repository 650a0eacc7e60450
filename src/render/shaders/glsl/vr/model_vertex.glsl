// The normal is declared for the model's layout and not used.
uniform mat4 matrix;
layout(location = 0) in vec4 position;
layout(location = 1) in vec3 v3NormalIn;
layout(location = 2) in vec2 v2TexCoordsIn;
out vec2 v2TexCoord;

void main()
{
    v2TexCoord = v2TexCoordsIn;
    gl_Position = matrix * vec4(position.xyz, 1.0);
}
