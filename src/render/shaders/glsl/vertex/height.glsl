// The world height that the clipped programs compare with u_yMin and u_yMax.
void WriteHeight(vec4 Pos)
{
    v_y = (u_ModelMatrix * Pos).y;
}
