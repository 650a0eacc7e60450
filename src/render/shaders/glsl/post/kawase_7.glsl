const int KAWASE_KERNEL[2] = int[2](0, 0);
