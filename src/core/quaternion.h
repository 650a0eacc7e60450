// QUATD: a unit quaternion in double precision and the rotation of a vector by it.
#pragma once

#include "core/vector.h"

struct QUATD {
    double x = 0.0; // (x, y, z): the vector part
    double y = 0.0;
    double z = 0.0;
    double w = 1.0; // the scalar part

    // v' = (2 w^2 - 1) v + 2 (q . v) q + 2 w (q x v) with q = (x, y, z), for a
    // unit quaternion the rotation q v q*.
    VEC3D Rotate(const VEC3D& v) const;
};
