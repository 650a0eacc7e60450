void WriteHeight(vec4 Pos)
{
}
