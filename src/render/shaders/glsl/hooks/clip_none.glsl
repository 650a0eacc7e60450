void ApplyPlaneClip()
{
}
