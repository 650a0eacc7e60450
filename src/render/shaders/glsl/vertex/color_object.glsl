// The object's picking identity, one byte per channel.
void WriteVertexColor()
{
    v_Color = vec4(ObjectColor) / 255.0;
}
