// Small helpers of the graph drawings: unit vectors, points along a
// direction, and the draw-list channel that links are drawn on.
#pragma once

#include "imgui.h"

#include <cmath>

// The unit vector from one point to another, or the difference itself when
// it has no length.
inline ImVec2 GraphUnit(ImVec2 from, ImVec2 to)
{
    const ImVec2 v(to.x - from.x, to.y - from.y);
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? ImVec2(v.x / length, v.y / length) : v;
}

// p + t d.
inline ImVec2 GraphAlong(ImVec2 p, ImVec2 d, float t)
{
    return ImVec2(p.x + t * d.x, p.y + t * d.y);
}

// Links lie under the nodes: channel 0 for the scope while the list is split.
class LINK_CHANNEL {
public:
    explicit LINK_CHANNEL(ImDrawList* list) : list_(list), previous_(list->_Splitter._Current)
    {
        if (list_->_Splitter._Count > 1)
            list_->ChannelsSetCurrent(0);
    }
    ~LINK_CHANNEL()
    {
        if (list_->_Splitter._Count > 1)
            list_->ChannelsSetCurrent(previous_);
    }
    LINK_CHANNEL(const LINK_CHANNEL&) = delete;
    LINK_CHANNEL& operator=(const LINK_CHANNEL&) = delete;

private:
    ImDrawList* list_;
    int previous_;
};
