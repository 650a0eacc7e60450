in vec4 v4Color;
out vec4 outputColor;

void main()
{
    outputColor = v4Color;
}
