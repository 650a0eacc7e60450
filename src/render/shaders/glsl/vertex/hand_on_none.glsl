// The block form has no record index to hand on.
void HandOnInstance()
{
}
