const int KAWASE_KERNEL[10] = int[10](0, 1, 2, 3, 4, 5, 7, 8, 9, 10);
