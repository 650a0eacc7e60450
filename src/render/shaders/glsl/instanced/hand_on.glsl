void HandOnInstance()
{
    outInstanceID = InstanceID;
}
