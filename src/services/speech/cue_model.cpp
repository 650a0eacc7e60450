// The cue model file: reading the cue items and the answer phrases into a
// memory. Concepts named by the relations are resolved by the relation
// reader (RELATION_DATA_t::ReadJson); a structure name that no concept bears
// creates that concept.
#include "services/speech/cue_model.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "language/generation/hardcoded_phrases.h"
#include "memory/engine/structure/model_structure.h"
#include "memory/engine/structure/sentence_model.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

namespace {

// One member of a cue item, by its key.
void ReadCueMember(MEMORY* memory, TAL::MODEL* model, const JSON_NODE* member, uint32_t structureKey)
{
    const uint32_t key = member->keyId;
    if (key == kCueKeyLocutory) {
        TAL::PATTERN* pattern = model->locutionary.Push();
        if (!pattern)
            return;
        pattern->Clear();
        pattern->relation.ReadJson(memory, member, &pattern->order.order);
    } else if (key == kCueKeyIllocutory) {
        model->illocutionary.Clear();
        model->illocutionary.relation.ReadJson(memory, member, &model->illocutionary.order.order);
    } else if (key == kCueKeyValue) {
        if (member->flags & kJsonText)
            model->text.AssignFromUtf8(member->value.text.chars);
    } else if (key == kCueKeyStructureId || key == structureKey) {
        if (!(member->flags & kJsonText) || !member->value.text.length)
            return;
        STRING name;
        name.AssignFromUtf8(member->value.text.chars);
        CONCEPT* node = memory->FindOrCreateConcept(name.c_str(), nullptr, nullptr);
        model->structure = GetTalModelStructure(node);
    }
}

} // namespace

void LoadCueModel(MEMORY* memory, const char* path)
{
    // The reader tells a file that is there but cannot be read, and a pipe
    // or a folder in its place.
    if (!memory || !path)
        return;
    // A few hundred cues and phrases: a larger file is refused unread.
    constexpr size_t kCueModelMaxBytes = 16u << 20;
    JSON_DOC doc;
    doc.parser.flags |= JSON_PARSER::kTextsUtf8;
    doc.LoadAndParse(path, kCueModelMaxBytes);
    if (!IsReadJsonObject(doc, path))
        return;
    const uint32_t structureKey = Crc32(kCueKeyStructureName);
    MEMORY_LOCK lock(memory);

    JSON_CHILDREN cues = JSON_NODE::GetChildren(JSON_NODE::FindChild(&doc.root, kCueKeyCues));
    for (int32_t i = 0; i < cues.count; ++i) {
        const JSON_NODE* item = cues.first + i;
        if (!(item->flags & kJsonObject))
            continue;
        TAL::MODEL* model = TAL::MODEL::Create(memory);
        if (!model)
            continue;
        JSON_CHILDREN members = JSON_NODE::GetChildren(item);
        for (int32_t m = 0; m < members.count; ++m)
            ReadCueMember(memory, model, members.first + m, structureKey);
    }

    JSON_CHILDREN phrases = JSON_NODE::GetChildren(JSON_NODE::FindChild(&doc.root, kCueKeyNlg));
    for (int32_t i = 0; i < phrases.count; ++i) {
        if (NLG::HARDCODE* record = NLG::HARDCODE::Create(memory))
            NLG::HARDCODE::Load(record, phrases.first + i);
    }
}
