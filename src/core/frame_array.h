// FRAME_ARRAY: a temporary array on the calling thread's frame allocator.
//
// It holds one open frame on that allocator for its whole life, so the
// allocator stays bound to the thread until the last frame user is gone.
// Frame arrays are stack objects of one thread, released in the reverse order
// of their creation so that their blocks pop off the allocator's top.
//
// Made with FRAME_ARRAY<T>::CreateReserved(n), which returns the array by
// value (guaranteed elision: it is never copied or moved), or default-made as
// CreateReserved(0), which is how arrays of frame arrays construct their
// elements (ALLOC_ARRAY::GrowConstruct). Arrays move their elements as raw
// bytes; a FRAME_ARRAY holds no pointer into itself, so it may be one.
#pragma once

#include "core/alloc_array.h"
#include "core/frame_allocator.h"

#include <cstdint>

template <typename T>
class FRAME_ARRAY {
public:
    FRAME_ALLOCATOR* frame; // the allocator on which this array holds one open frame
    ALLOC_ARRAY<T> array;   // on the same allocator

    // An empty array with room for exactly n elements; n = 0 allocates nothing.
    static FRAME_ARRAY CreateReserved(int32_t n) { return FRAME_ARRAY(n, RESERVE_TAG{}); }

    FRAME_ARRAY() : FRAME_ARRAY(0, RESERVE_TAG{}) {}

    ~FRAME_ARRAY()
    {
        if (!array.destroyed)
            array.FreeData();
        array.destroyed = 1;
        ReleaseFrame(frame);
    }

    FRAME_ARRAY(const FRAME_ARRAY&) = delete;
    FRAME_ARRAY& operator=(const FRAME_ARRAY&) = delete;

    T& operator[](int32_t i) { return array[i]; }
    const T& operator[](int32_t i) const { return array[i]; }
    T* Data() { return array.Data(); }
    const T* Data() const { return array.Data(); }
    T* begin() { return array.begin(); }
    T* end() { return array.end(); }
    const T* begin() const { return array.begin(); }
    const T* end() const { return array.end(); }
    int32_t Count() const { return array.count; }
    T* Push(int32_t* outIndex = nullptr) { return array.Push(outIndex); }
    int32_t Grow(int32_t n) { return array.Grow(n); }
    int32_t GrowConstruct(int32_t n) { return array.GrowConstruct(n); }

private:
    struct RESERVE_TAG {};

    FRAME_ARRAY(int32_t n, RESERVE_TAG) : frame(GetThreadFrameAllocator())
    {
        frame->openFrames += 1;
        array.CreateOn(n, GetThreadFrameAllocator());
    }
};
