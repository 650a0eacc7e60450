const int KAWASE_KERNEL[5] = int[5](0, 1, 2, 2, 3);
