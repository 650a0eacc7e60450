const int KAWASE_KERNEL[7] = int[7](0, 1, 2, 3, 4, 4, 5);
