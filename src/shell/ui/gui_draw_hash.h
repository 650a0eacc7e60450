// The UI draw hash: one CRC-32 per UI frame over everything the frame draws,
// so that the viewer paints only when the drawn UI changed.
//
// The stock library cannot feed the hash from inside its drawing primitives,
// so the hash is taken after the library's render step over the frame's draw
// data: the display rectangle, then for each draw list in order its vertex
// bytes and index bytes, then for each of its commands the element count,
// clip rectangle, texture id (as 32 bits) and vertex offset. Identical frames
// give identical values; any change of geometry, colour, texture, text or
// display size gives another one.
#pragma once

#include <cstdint>

struct ImDrawData;

// The draw hash of the draw data (standard reflected CRC-32 continued over
// the fields in order); the hash of an empty frame when data is null.
uint32_t ComputeDrawHash(const ImDrawData* data);
