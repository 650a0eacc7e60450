// The published look-up tables of the anti-aliasing pass, taken whole from
// the source package's headers (smaa_tables.h).
#include "render/scene/smaa_tables.h"

#include "AreaTex.h"
#include "SearchTex.h"

static_assert(AREATEX_WIDTH == kSmaaAreaWidth && AREATEX_HEIGHT == kSmaaAreaHeight);
static_assert(sizeof(areaTexBytes) == size_t(AREATEX_SIZE));
static_assert(SEARCHTEX_WIDTH == kSmaaSearchWidth && SEARCHTEX_HEIGHT == kSmaaSearchHeight);
static_assert(sizeof(searchTexBytes) == size_t(SEARCHTEX_SIZE));

std::span<const uint8_t> SmaaAreaTable()
{
    return {areaTexBytes, sizeof(areaTexBytes)};
}

std::span<const uint8_t> SmaaSearchTable()
{
    return {searchTexBytes, sizeof(searchTexBytes)};
}
