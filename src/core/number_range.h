// Numbers read from files, brought into the range of the type that keeps
// them. A double converted to an integer or a float it does not fit is
// undefined behaviour: a file may hold "nan", "1e999" or "-3e10" anywhere a
// number stands, so every such conversion goes through these.
#pragma once

#include <cfloat>
#include <cstdint>

// The int32 nearest to value (truncated toward zero inside the range); NaN
// reads 0.
inline int32_t DoubleToInt32(double value)
{
    if (!(value == value))
        return 0;
    if (value <= -2147483648.0)
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// The int32 nearest to an integer of 64 bits.
inline int32_t Int64ToInt32(int64_t value)
{
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// The float nearest to value within the finite floats; NaN reads 0.
inline float DoubleToFloat(double value)
{
    if (!(value == value))
        return 0.0f;
    if (value <= -static_cast<double>(FLT_MAX))
        return -FLT_MAX;
    if (value >= static_cast<double>(FLT_MAX))
        return FLT_MAX;
    return static_cast<float>(value);
}
