// The draw's record is its base instance; the vertex stage hands it on.
layout(location = 12) flat out int outInstanceID;
int InstanceID = gl_BaseInstanceARB;
