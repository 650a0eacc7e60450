// The built-in sentence structures and model, and the structure look-ups.
#include "language/understanding/sentence_models.h"

#include "core/crc32.h"
#include "memory/model/memory.h"

namespace TAL {

namespace {

// Fills a memory with three sentence structures (question, statement, command) and one general
// model, then finds structures again by truth value or name id. Each structure holds one or more
// slot orders and is attached to the concept of its speech act, looked up by the CRC-32 of its
// name. The look-ups scan the memory's structure table from the start, so creation order can
// decide which one is returned.
CONCEPT* ConceptNamed(MEMORY* memory, const char* name)
{
    const uint32_t key = Crc32(name);
    return static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &key));
}

// Only the first count entries of slots are copied into the structure; the rest are padding.
struct ORDER_ROW {
    int32_t slots[3];
    int32_t count;
    uint32_t questionMask;
};

MODEL::STRUCTURE* AddStructure(MEMORY* memory, const char* name, float truth, int32_t implicitSlot,
                               const ORDER_ROW* rows, int32_t rowCount, const char* actName)
{
    MODEL::STRUCTURE* structure = CreateModelStructure(memory);
    if (!structure)
        return nullptr;
    structure->name = name;
    structure->truth = truth;
    structure->implicitSlot = implicitSlot;
    for (int32_t r = 0; r < rowCount; ++r) {
        MODEL::STRUCTURE::ORDER* order = structure->orders.Push();
        for (int32_t i = 0; i < rows[r].count; ++i)
            order->order.Push(rows[r].slots[i]);
        order->questionMask = rows[r].questionMask;
    }
    // A memory without the speech act leaves the structure unattached.
    if (CONCEPT* act = ConceptNamed(memory, actName))
        INTERFACEABLE::Attach(act, structure, 1);
    return structure;
}

// The cast is unchecked: the table must be the one for g_TalModelStructureType and i must be below
// its count.
MODEL::STRUCTURE* StructureAt(TYPE_TABLE* table, int32_t i)
{
    return static_cast<MODEL::STRUCTURE*>(table->elements[i]);
}

} // namespace

void CreateDefaultModels(MEMORY* memory)
{
    if (!memory)
        return;
    // The interrogative orders are tried in this order.
    const ORDER_ROW question[] = {{{1, 0, 2}, 3, 0}, {{2, 1, 0}, 3, 1}, {{0, 1, 2}, 3, 1}};
    const ORDER_ROW statement[] = {{{0, 1, 2}, 3, 0}};
    // With count 2 only slots 1 and 2 are pushed. Slot 0, the trailing filler here, is the one
    // passed below as the implicit slot.
    const ORDER_ROW order[] = {{{1, 2, 0}, 2, 0}};
    AddStructure(memory, "Tournure Interrogative", 0.0f, -1, question, 3, "askAction");
    AddStructure(memory, "Tournure Declarative", 1.0f, -1, statement, 1, "informAction");
    AddStructure(memory, "Tournure imperative", 1.0f, 0, order, 1, "commandToPerformAction");
    if (MODEL* model = CreateModel(memory, "Quelqu'un fait quelque chose")) {
        model->illocutionary.relation.S = memory->GetAccessConcept(AX_Actor);
        model->illocutionary.relation.L = memory->GetAccessConcept(AX_Action);
        model->illocutionary.relation.T = memory->GetAccessConcept(AX_Target);
    }
}

void EnsureDefaultModels(MEMORY* memory)
{
    TYPE_TABLE* table = memory ? memory->GetTableFor(g_TalModelStructureType) : nullptr;
    // Only the structure table is tested, so a memory that already holds a single structure gets
    // none of the defaults, the model included.
    if (memory && (!table || table->elements.count == 0))
        CreateDefaultModels(memory);
}

MODEL::STRUCTURE* FindStructureByTruth(MEMORY* memory, float truth)
{
    TYPE_TABLE* table = memory ? memory->GetTableFor(g_TalModelStructureType) : nullptr;
    if (!table || table->elements.count == 0)
        return nullptr;
    for (int32_t i = 0; i < table->elements.count; ++i)
        if (SameTruthSign(StructureAt(table, i)->truth, truth))
            return StructureAt(table, i);
    // With no match on sign the first structure stands in, so null comes back only for a null
    // memory or a missing or empty table.
    return StructureAt(table, 0);
}

MODEL::STRUCTURE* FindStructureByNameId(MEMORY* memory, uint32_t nameId)
{
    TYPE_TABLE* table = memory ? memory->GetTableFor(g_TalModelStructureType) : nullptr;
    if (!table)
        return nullptr;
    for (int32_t i = 0; i < table->elements.count; ++i) {
        MODEL::STRUCTURE* structure = StructureAt(table, i);
        // A structure without a cluster counts as name id 0, so searching for 0 finds the first
        // such structure.
        if ((structure->cluster ? structure->cluster->nameId : 0) == nameId)
            return structure;
    }
    return nullptr;
}

CONCEPT* StructureConcept(MODEL::STRUCTURE* structure)
{
    return structure ? CONCEPT::Cast(structure) : nullptr;
}

} // namespace TAL
