layout(location = 12) flat in int inInstanceID;
