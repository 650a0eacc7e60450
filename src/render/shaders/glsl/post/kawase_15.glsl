const int KAWASE_KERNEL[3] = int[3](0, 1, 1);
