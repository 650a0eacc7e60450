vec4 ObjectPosition()
{
    return vec4(a_Pos, 1.0);
}
