// MATH_CONSTANTS: the process-wide record of the doubles that the rotations
// read (the quaternion rotation takes its 0.5 and 2 from here).
#pragma once

struct MATH_CONSTANTS {
    double zero;
    double one;
    double two;
    double half;
    double pi;
    double twoPi;
    double halfPi;
    double epsilon;       // 1e-6
    double smallEpsilon;  // 2e-8
    double tinyEpsilon;   // 4.0000000000000004e-16, a double just above 4e-16

    MATH_CONSTANTS();
};

// The one instance, built on first use (thread-safe) and never destroyed
// before exit.
const MATH_CONSTANTS& GetMathConstants();
