// The sentence model records: their registration, creation and the static
// model that answers a pending question.
#include "memory/engine/structure/sentence_model.h"

#include "memory/engine/least_type.h"
#include "memory/model/concept.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

// Sets up the records a sentence model is made of: slot access for patterns, creation of models,
// and completion of two type descriptors. A static starter object runs the registration while the
// program starts, which fills these two pointers and builds the static answer model. MODEL::Create
// and INSTANCE::GetType read the pointers afterwards, so both depend on the registration having
// run. The answer model is the exception: it is constructed directly with a null memory and needs
// no descriptor.
TYPE_DESC* g_TalModelType = nullptr;
TYPE_DESC* g_TalInstanceType = nullptr;

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] Order and pattern records
//-------------------------------------------------------------------------

int32_t OrderPosition(const SLOT_ORDER_t& order, int32_t slot)
{
    // The first match wins. With entries 2, 0, 1, slot 0 gives position 1.
    for (int32_t i = 0; i < order.Count(); ++i)
        if (OrderEntry(order, i) == slot)
            return i;
    return -1;
}

INTERFACEABLE* PATTERN::Slot(int32_t slot) const
{
    // Slots 4-7 all answer with the complement concept itself, not with one of its ends.
    if (slot >= 4)
        return complement;
    return relation.End(slot);
}

void PATTERN::SetSlot(int32_t slot, INTERFACEABLE* element)
{
    switch (slot) {
    case 0:
        relation.S = element;
        break;
    case 1:
        relation.L = element;
        break;
    case 2:
        relation.T = element;
        break;
    case 3:
        relation.P = element;
        break;
    default:
        complement = CONCEPT::Cast(element);
        break;
    }
}

//-------------------------------------------------------------------------
// [SECTION] TAL::MODEL
//-------------------------------------------------------------------------

MODEL::MODEL(vMEMORY* owner) : memory(static_cast<MEMORY*>(owner))
{
    locutionary.Reserve(1);
}

MODEL::MODEL(const char* name, MEMORY* owner) : memory(owner)
{
    locutionary.Reserve(1);
    text.Assign(name, -1);
}

MODEL* MODEL::Create(MEMORY* memory)
{
    return CreateElement<MODEL>(g_TalModelType, memory);
}

MODEL* CreateModel(MEMORY* memory, const char* name)
{
    MODEL* model = MODEL::Create(memory);
    // A null name leaves the text empty.
    if (model && name)
        model->text.Assign(name, -1);
    return model;
}

MODEL* SingleFieldAnswerModel()
{
    // Built on the first call, which the starter below makes; later calls return the same address,
    // so pointers can be compared.
    static MODEL model("Single Field Answer", nullptr);
    return &model;
}

TYPE_DESC* INSTANCE::GetType() const
{
    return g_TalInstanceType;
}

} // namespace TAL

//-------------------------------------------------------------------------
// [SECTION] Registration
//-------------------------------------------------------------------------

namespace {

struct SENTENCE_MODEL_TYPES_STARTER {
    SENTENCE_MODEL_TYPES_STARTER()
    {
        RegisterSentenceModelTypes();
        TAL::SingleFieldAnswerModel();
    }
};
SENTENCE_MODEL_TYPES_STARTER g_sentenceModelTypesStarter;

} // namespace

void RegisterSentenceModelTypes()
{
    TYPE_DESC* model = StaticType(ST_TAL_MODEL);
    // MODEL does not derive from INTERFACEABLE, so its size and destroy function are passed by
    // hand; INSTANCE does and goes through CompleteElementType.
    CompleteLeastType(model, static_cast<int32_t>(sizeof(TAL::MODEL)), DestroyPooled<TAL::MODEL>, nullptr, nullptr);
    g_TalModelType = DescOfSize<TAL::MODEL>(model);
    g_TalInstanceType = CompleteElementType<TAL::INSTANCE>(StaticType(ST_TAL_INSTANCE));
}
