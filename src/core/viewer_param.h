// The viewer's stepped parameter: a double with a lower bound kept beside it
// and a float copy in the viewer's device, which the page keys step up and
// down. The viewer owns the three fields; this is the setter it calls.
#pragma once

// Step of the viewer's page keys.
constexpr double kViewerParamStep = 0.875;

// Stores value in param and its float copy in deviceCopy, unless value is
// below minimum (then neither changes).
void SetViewerParamClamped(double value, double& param, double minimum, float& deviceCopy);
