// What a fresh slot of an array holds.
//
// Element types with a constructor are constructed in every slot up to the
// capacity and destroyed when the storage goes. Plain element types get raw
// memory, unless they specialise ARRAY_DEFAULT to fill fresh slots with their
// defaults. Owners of element types declare the specialisation beside the type.
#pragma once

#include <type_traits>

template <typename T>
struct ARRAY_DEFAULT {
    static constexpr bool kFills = false;
    static void Fill(T*) {}
};

// Element types stored in arrays move as raw bytes: they must stay valid when
// their bytes are copied elsewhere (no pointer into themselves).
template <typename T>
inline constexpr bool kArrayConstructs =
    !std::is_trivially_default_constructible_v<T> || !std::is_trivially_destructible_v<T>;
