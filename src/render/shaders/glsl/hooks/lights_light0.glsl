int GetLights(out LIGHT lights[4])
{
    lights[0] = u_Light0;
    return 1;
}
