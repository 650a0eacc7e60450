int GetLights(out LIGHT lights[4])
{
    return 0;
}
