// A level's texel s in its deinterleaved atlas: slice (s.x mod 4) +
// 4 (s.y mod 4), at s / 4.
ivec3 AtlasTexel(ivec2 s)
{
    return ivec3(s >> 2, (s.x & 3) | ((s.y & 3) << 2));
}
