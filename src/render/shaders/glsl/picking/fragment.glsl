// The identifier's four bytes, exact in a target of 8 bits per channel.
// Every fragment is written: an identifier below 2^24 has an alpha of 0.
layout(location = 0) out vec4 fragColor;

void main()
{
    ApplyPlaneClip();
    fragColor = vec4(ObjectColor) / 255.0;
}
