float GetShadow_Default()
{
    return 1.0;
}
