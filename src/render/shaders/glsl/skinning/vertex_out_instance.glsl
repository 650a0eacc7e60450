layout(location = 12) flat out int outInstanceID;
