// The lens mesh: positions as given, one coordinate pair per colour channel.
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 v2UVredIn;
layout(location = 2) in vec2 v2UVGreenIn;
layout(location = 3) in vec2 v2UVblueIn;
noperspective out vec2 v2UVred;
noperspective out vec2 v2UVgreen;
noperspective out vec2 v2UVblue;

void main()
{
    v2UVred = v2UVredIn;
    v2UVgreen = v2UVGreenIn;
    v2UVblue = v2UVblueIn;
    gl_Position = position;
}
