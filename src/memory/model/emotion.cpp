// IEMOTION: construction with unset cells, facet lookup and the weighted merge.
#include "memory/model/emotion.h"

#include "memory/model/element_create.h"
#include "memory/model/static_types.h"

#include <cstring>

// A name left out would still compile and leave a null pointer at the end of the array.
const char* const IEMOTION::kDimensionNames[kDimensions] = {
    "Valence",  "Arousal", "Awe",     "Contentement", "Amusement",    "Serenity",           "Excitement",
    "Fear",     "Anger",   "Disgust", "Sadness",      "Anxiety",      "Concreteness",       "ContextAvailability",
};

IEMOTION::IEMOTION(vMEMORY* owner) : INTERFACEABLE(owner)
{
    // The pattern is copied as bits, since assigning the integer would convert its value. Read as
    // a float it is an ordinary finite number, about -4.3e8, so only IsUnset tells an unset word
    // from a real one.
    uint32_t unset = kUnsetFieldPattern;
    for (auto& dimension : cells)
        for (DISTRIBUTION& cell : dimension) {
            std::memcpy(&cell.mean, &unset, sizeof(float));
            std::memcpy(&cell.deviation, &unset, sizeof(float));
        }
}

TYPE_DESC* IEMOTION::GetType() const
{
    return StaticType(ST_IEMOTION);
}

bool IEMOTION::IsUnset(float word)
{
    uint32_t bits;
    std::memcpy(&bits, &word, sizeof(bits));
    return bits == kUnsetFieldPattern;
}

IEMOTION* IEMOTION::Create(vMEMORY* memory)
{
    // Null when the type is not registered or its pool has no cell, so callers must test the
    // answer.
    return CreateElement<IEMOTION>(StaticType(ST_IEMOTION), memory);
}

IEMOTION* IEMOTION::GetInterface(INTERFACEABLE* element)
{
    return static_cast<IEMOTION*>(GetFacet(element, StaticType(ST_IEMOTION)));
}

void IEMOTION::MergeFrom(INTERFACEABLE* other)
{
    // The facet look-up lets other be an element that is not itself an IEMOTION; without that
    // facet, or with this very object, nothing is merged.
    IEMOTION* o = Cast(other);
    if (!o || o == this)
        return;
    float wa = INTERFACEABLE::GetWeight(this);
    float wb = INTERFACEABLE::GetWeight(o);
    for (int32_t d = 0; d < kDimensions; ++d)
        for (int32_t c = 0; c < kCellsPerDimension; ++c)
            MergeDistribution(&cells[d][c], &o->cells[d][c], wa, wb);
}
