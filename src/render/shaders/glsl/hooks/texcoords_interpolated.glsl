vec2 GetTexCoords_Default()
{
    return inTexCoord;
}
