// Information sources: the pooled records of the memory's INFO_SOURCE table
// and their consultation in table order.
#include "memory/engine/info_source.h"

#include "core/crc32.h"
#include "memory/model/concept.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"
#include "memory/model/record_type.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"

#include <new>

namespace {

// The record's size and its destroy hook (the memory's table destroys its
// records) are given on first use.
TYPE_DESC* InfoSourceType()
{
    TYPE_DESC* desc = SizedRecordType(ST_INFO_SOURCE, static_cast<int32_t>(sizeof(INFO_SOURCE)));
    if (desc && !desc->destroyHook)
        desc->destroyHook = DestroyPooled<INFO_SOURCE>;
    return desc;
}

// The question's link inherits from the concept: <link, inheriteAction, concept> of any truth.
bool LinkInheritsFrom(CONCEPT* link, CONCEPT* node, MEMORY* memory)
{
    CONCEPT* inherit = memory->GetAccessConcept(AX_inheriteAction);
    if (!link || !node || !inherit)
        return false;
    const RELATION_DATA_t pattern(link, inherit, node, nullptr, kTruthUnset, 0);
    CONCEPT::SEARCH_RESULT found;
    CONCEPT::SearchRelations(link, &found, &pattern, nullptr, 0);
    return found.entry && found.entry->relation;
}

} // namespace

INFO_SOURCE* INFO_SOURCE::Create(MEMORY* memory, const char* conceptName, INFO_SOURCE_ANSWER answer)
{
    TYPE_DESC* desc = InfoSourceType();
    TYPE_TABLE* table = memory && desc ? memory->GetTableFor(desc) : nullptr;
    if (!answer || !table)
        return nullptr;
    void* cell = desc->Take();
    if (!cell)
        return nullptr;
    INFO_SOURCE* source = new (cell) INFO_SOURCE;
    source->memory = memory;
    source->answer = answer;
    source->nameId = conceptName ? Crc32(conceptName, -1, 0) : 0;
    table->Add(source, 0);
    return source;
}

CONCEPT* INFO_SOURCE::GetConcept() const
{
    if (!nameId || !memory)
        return nullptr;
    uint32_t key = nameId;
    return static_cast<CONCEPT*>(MEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &key));
}

RELATION* AskInfoSources(MEMORY* memory, RELATION* question)
{
    TYPE_DESC* desc = memory && question ? StaticType(ST_INFO_SOURCE) : nullptr;
    TYPE_TABLE* table = desc ? memory->GetTableFor(desc) : nullptr;
    if (!table)
        return nullptr;
    CONCEPT* link = CONCEPT::Cast(question->data.L);
    // An answer function may add a source: the count is read at every turn.
    for (int32_t i = 0; i < table->elements.count; ++i) {
        const INFO_SOURCE* source = static_cast<const INFO_SOURCE*>(table->elements[i]);
        if (!source || !source->answer)
            continue;
        if (source->nameId) {
            CONCEPT* node = source->GetConcept();
            if (!node || !LinkInheritsFrom(link, node, memory))
                continue;
        }
        if (RELATION* answer = source->answer(&question->data))
            return answer;
    }
    return nullptr;
}
