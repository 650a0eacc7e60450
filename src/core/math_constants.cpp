// MATH_CONSTANTS: the ten doubles and the lazily built instance.
#include "core/math_constants.h"

#include <numbers>

MATH_CONSTANTS::MATH_CONSTANTS()
    : zero(0.0), one(1.0), two(2.0), half(0.5), pi(std::numbers::pi), twoPi(2.0 * std::numbers::pi),
      halfPi(std::numbers::pi / 2.0), epsilon(1e-6), smallEpsilon(2e-8),
      // The shortest decimal form of this double: it is not the double nearest 4e-16.
      tinyEpsilon(4.0000000000000004e-16)
{
}

const MATH_CONSTANTS& GetMathConstants()
{
    static const MATH_CONSTANTS constants;
    return constants;
}
