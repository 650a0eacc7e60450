const int KAWASE_KERNEL[4] = int[4](0, 1, 1, 2);
