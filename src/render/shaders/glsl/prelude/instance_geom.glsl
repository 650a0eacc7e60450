// The record of the triangle's first vertex, handed on.
layout(location = 12) flat in int inInstanceID[];
layout(location = 12) flat out int outInstanceID;
int InstanceID = inInstanceID[0];
