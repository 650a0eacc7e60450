// Logo placement and the blocked message's position.
#include "render/scene/logo.h"

#include <algorithm>

namespace LOGO {

LOGO_PLACEMENT PlaceLogo(const LOGO_DATA& logo, int32_t viewerWidth, int32_t viewerHeight)
{
    const float sw = logo.scale * static_cast<float>(logo.width);
    const float sh = logo.scale * static_cast<float>(logo.height);
    const float W = static_cast<float>(viewerWidth), H = static_cast<float>(viewerHeight);
    const float left = std::max(W - sw - 10.0f - static_cast<float>(logo.rightMargin), 10.0f);
    // The top, measured up from the bottom edge.
    const float top = std::min(sh + static_cast<float>(logo.bottomMargin) + 10.0f, H - 10.0f);
    return {left, top - H - sh / 2.0f, sw, sh};
}

} // namespace LOGO

int32_t BlockedMessageX(int32_t viewerWidth, int32_t length, int32_t characterWidth)
{
    return (viewerWidth - length * (characterWidth / 2)) / 2;
}
