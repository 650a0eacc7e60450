// IEMOTION: the emotion attachment of a concept, 14 dimensions of three
// {mean, deviation} cells each; a word holding 0xCDCDCDCD is unset.
#pragma once

#include "memory/model/core_types.h"

struct IEMOTION : INTERFACEABLE {
    static constexpr int32_t kDimensions = 14;
    static constexpr int32_t kCellsPerDimension = 3;
    static const char* const kDimensionNames[kDimensions];

    DISTRIBUTION cells[kDimensions][kCellsPerDimension];

    // Every word of every cell unset.
    explicit IEMOTION(vMEMORY* owner);
    TYPE_DESC* GetType() const override;
    // Weighted by the two clusters' weights, word by word; an unset word
    // takes the other side's value.
    void MergeFrom(INTERFACEABLE* other) override;

    static IEMOTION* Create(vMEMORY* memory);
    static IEMOTION* GetInterface(INTERFACEABLE* element);
    static IEMOTION* Cast(INTERFACEABLE* element) { return GetInterface(element); }
    static bool IsUnset(float word);
};
