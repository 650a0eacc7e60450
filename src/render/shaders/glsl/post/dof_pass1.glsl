const float DOF_RADIUS_SCALE = 1.0;
const float DOF_HASH_SHIFT = 0.0;
