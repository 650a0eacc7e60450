// The records of the understanding's regression tests (see nlu_test_records.h).
#include "language/understanding/nlu_test_records.h"

#include "core/crc32.h"
#include "core/id_tree.h"
#include "core/key_text.h"
#include "memory/engine/least_type.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Null until the starter below has run. Destroy and GetTestTable check it and then do nothing or
// return null, whereas Create hands it to CreateElement as it is, so no test may be created from a
// static initialiser that could run earlier.
TYPE_DESC* g_testType = nullptr;
TYPE_DESC* g_nlgTestType = nullptr;

// Both types are entered by the object model in their least form; they get
// their records here, before the program's entry.
struct TEST_TYPES_STARTER {
    TEST_TYPES_STARTER()
    {
        // The least type is completed first, with the record's size and the function that destroys
        // a pooled one; only then is the descriptor for that size taken and kept for the
        // factories.
        TYPE_DESC* test = StaticType(ST_TEST);
        CompleteLeastType(test, static_cast<int32_t>(sizeof(TEST)), DestroyPooled<TEST>, nullptr, nullptr);
        g_testType = DescOfSize<TEST>(test);
        TYPE_DESC* nlg = StaticType(ST_NLG_TEST);
        CompleteLeastType(nlg, static_cast<int32_t>(sizeof(NLG::NLG_TEST)), DestroyPooled<NLG::NLG_TEST>, nullptr,
                          nullptr);
        g_nlgTestType = DescOfSize<NLG::NLG_TEST>(nlg);
    }
};
TEST_TYPES_STARTER g_testTypesStarter;

// The label texts live until the process ends.
struct LABEL_TABLE {
    ID_TREE tree;
    DYN_ARRAY<STRING*> texts;
    ~LABEL_TABLE()
    {
        // The tree holds the addresses as plain integers, so this array is the owner that frees
        // the STRINGs.
        for (STRING* text : texts)
            delete text;
    }
};

LABEL_TABLE& Labels()
{
    // Built at the first call, so a label can be interned from another file's static initialiser
    // whatever the order of initialisation.
    static LABEL_TABLE table;
    return table;
}

} // namespace

//-------------------------------------------------------------------------
// TEST
//-------------------------------------------------------------------------

TEST_RECORD::TEST_RECORD(vMEMORY* memory) : owner(vMEMORY::FindMemory(memory)) {}

TEST_RECORD::~TEST_RECORD()
{
    // RunTest allocates this array at the first run and the record owns it; a test that was not
    // run holds null, for which delete does nothing. This ownership is why the record cannot be
    // copied.
    delete stepTraces;
}

const char* TEST::FirstSentence() const
{
    return sentences.count > 0 ? sentences[0].text.c_str() : "";
}

TEST* TEST::Create(MEMORY* memory)
{
    return CreateElement<TEST>(g_testType, memory);
}

void TEST::Destroy(TEST* test)
{
    if (!test)
        return;
    // The condition of the ?: is the whole "owner && g_testType". Without an owner, a descriptor
    // or a table the record is left as it is, neither removed nor freed.
    if (TYPE_TABLE* table = test->owner && g_testType ? test->owner->GetTableFor(g_testType) : nullptr)
        table->Remove(test);
}

TABLE_ELEMENTS* GetTestTable(MEMORY* memory)
{
    TYPE_TABLE* table = memory && g_testType ? memory->GetTableFor(g_testType) : nullptr;
    return table ? &table->elements : nullptr;
}

uint32_t TestSentenceKey(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    // One byte per character and one for the terminator: this relies on the key form being no
    // longer than the text. A null text counts as length 0 and still gets a buffer of one byte.
    std::unique_ptr<char[]> key(new char[length + 1]);
    NormaliseKeyText(text, key.get(), true);
    return Crc32(key.get());
}

//-------------------------------------------------------------------------
// NLG::NLG_TEST
//-------------------------------------------------------------------------

namespace NLG {

NLG_TEST::NLG_TEST(vMEMORY* memory) : owner(vMEMORY::FindMemory(memory)) {}

void NLG_TEST::AddRelations(RELATION* const* list, int32_t count)
{
    // The list is tested in the loop's condition, so a null list adds nothing whatever the count.
    // Only pointers are stored.
    for (int32_t i = 0; list && i < count; ++i)
        if (list[i])
            *relations.Push() = list[i];
}

NLG_TEST* NLG_TEST::Create(MEMORY* memory)
{
    return CreateElement<NLG_TEST>(g_nlgTestType, memory);
}

} // namespace NLG

//-------------------------------------------------------------------------
// Labels
//-------------------------------------------------------------------------

ID_TREE* GetLabelTable()
{
    return &Labels().tree;
}

STRING* InternLabel(const char* text)
{
    // Null and "" share one label.
    if (!text)
        text = "";
    LABEL_TABLE& table = Labels();
    const uint32_t id = Crc32(text);
    if (ID_TREE_NODE* node = table.tree.Find(id))
        return reinterpret_cast<STRING*>(node->value);
    STRING* label = new STRING;
    label->Assign(text, -1);
    *table.texts.Push() = label;
    // The same pointer goes into both containers: the tree finds it, the array frees it.
    table.tree.Insert(id, reinterpret_cast<uintptr_t>(label));
    return label;
}

//-------------------------------------------------------------------------
// Look-up
//-------------------------------------------------------------------------

namespace TAL {

int32_t RecordIndexOf(const UNDERSTANDING* understanding, const INTERFACEABLE* end)
{
    if (!understanding || !end)
        return -1;
    // An end may be a pointer to a record cast to INTERFACEABLE, or a real concept anywhere in
    // memory. The addresses are subtracted as integers because pointer subtraction is defined only
    // inside one array.
    const intptr_t offset = reinterpret_cast<intptr_t>(end) - reinterpret_cast<intptr_t>(understanding->records);
    const intptr_t size = static_cast<intptr_t>(sizeof(RELATION_DATA_t));
    // With three records in use, an end two record sizes past the start gives 2. An end before the
    // array, inside a record or at the third record size or beyond gives -1, so slots past count
    // do not pass as references.
    if (offset < 0 || offset % size != 0 || offset / size >= understanding->count)
        return -1;
    return static_cast<int32_t>(offset / size);
}

TEST* FindTestBySentence(MEMORY* memory, const char* text)
{
    TABLE_ELEMENTS* table = GetTestTable(memory);
    if (!table || !text)
        return nullptr;
    // The key is computed once and compared with the stored ones, so the texts themselves are not
    // compared.
    const uint32_t key = TestSentenceKey(text);
    for (void* element : *table) {
        TEST* test = static_cast<TEST*>(element);
        if (!test)
            continue;
        for (const TEST_SENTENCE_t& sentence : test->sentences)
            if (sentence.keyId == key)
                return test;
    }
    return nullptr;
}

} // namespace TAL
