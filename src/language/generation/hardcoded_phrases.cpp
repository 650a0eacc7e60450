// The hard-coded answer phrases: records, loading from a cue model entry,
// and the look-up.
#include "language/generation/hardcoded_phrases.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "language/generation/relation_json.h"
#include "memory/engine/least_type.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

// Registers the pooled record type during static initialisation, then creates the records, fills
// them from JSON and searches them. Create and FindPhrase both depend on the descriptor stored
// here by the starter object. Load reaches the memory through the record's owner, and FindPhrase
// scans that memory's table in slot order.
TYPE_DESC* g_NlgHardcodeType = nullptr;

namespace {

struct HARDCODE_TYPE_STARTER {
    HARDCODE_TYPE_STARTER()
    {
        TYPE_DESC* desc = StaticType(ST_NLG_HARDCODE);
        CompleteLeastType(desc, static_cast<int32_t>(sizeof(NLG::HARDCODE)), DestroyPooled<NLG::HARDCODE>, nullptr,
                          nullptr);
        g_NlgHardcodeType = DescOfSize<NLG::HARDCODE>(desc);
    }
};
// The pointer above has a constant initialiser, so it is already null when this constructor runs
// and cannot overwrite the stored descriptor later.
HARDCODE_TYPE_STARTER g_hardcodeTypeStarter;

} // namespace

namespace NLG {

HARDCODE* HARDCODE::Create(vMEMORY* memory)
{
    return CreateElement<HARDCODE>(g_NlgHardcodeType, memory);
}

void HARDCODE::Load(HARDCODE* record, const JSON_NODE* entry)
{
    if (!record)
        return;
    MEMORY* memory = vMEMORY::FindMemory(record->owner);
    if (!memory)
        return;
    // Set before the entry is read: done afterwards, it would wipe the ends and truth the entry
    // gave.
    record->pattern.Set(memory->GetAccessConcept(AX_Actor), memory->GetAccessConcept(AX_Action),
                        memory->GetAccessConcept(AX_Target), nullptr, 1.0f);
    ReadRelationObject(memory, entry, &record->pattern);
    // A missing or non-text "sz" leaves the phrase untouched.
    if (const JSON_NODE* sz = JSON_NODE::FindChild(entry, Crc32("sz", -1, 0)); sz && (sz->flags & kJsonText))
        record->phrase.AssignFromUtf8(sz->value.text.chars);
}

const char* HARDCODE::FindPhrase(MEMORY* memory, const RELATION_DATA_t* relation)
{
    TYPE_TABLE* table = memory && relation ? memory->GetTableFor(g_NlgHardcodeType) : nullptr;
    if (!table)
        return kNoPhrase;
    for (int32_t i = 0; i < table->elements.count; ++i) {
        HARDCODE* record = static_cast<HARDCODE*>(table->elements[i]);
        // The first non-zero score wins, not the best: 0.2 in slot 0 beats 0.9 in slot 3.
        if (record && relation->MatchScore(&record->pattern, 0) != 0.0f)
            return record->phrase.c_str();
    }
    return kNoPhrase;
}

} // namespace NLG
