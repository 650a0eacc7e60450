// The identifier programs' position and world height.
layout(location = 0) out float v_y;

void main()
{
    HandOnInstance();
    vec4 world = u_ModelMatrix * vec4(a_Pos, 1.0);
    v_y = world.y;
    gl_Position = u_ProjectionMatrix * u_ViewMatrix * world;
}
