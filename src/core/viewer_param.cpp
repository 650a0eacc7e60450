// The viewer's stepped parameter setter.
#include "core/viewer_param.h"

void SetViewerParamClamped(double value, double& param, double minimum, float& deviceCopy)
{
    if (value < minimum)
        return;
    param = value;
    deviceCopy = static_cast<float>(value);
}
