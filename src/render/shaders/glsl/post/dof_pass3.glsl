const float DOF_RADIUS_SCALE = 2.0;
const float DOF_HASH_SHIFT = 1.337;
