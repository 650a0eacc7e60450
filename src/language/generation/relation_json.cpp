// Relation objects of the dialog's data files (see relation_json.h).
#include "language/generation/relation_json.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "core/text_encoding.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

const char* JsonTextAnsi(const JSON_NODE* object, uint32_t keyId, char* buffer, int32_t size)
{
    return JsonNodeTextAnsi(JSON_NODE::FindChild(object, keyId), buffer, size);
}

const char* JsonNodeTextAnsi(const JSON_NODE* node, char* buffer, int32_t size)
{
    if (!node || !(node->flags & kJsonText) || !buffer || size <= 0)
        return nullptr;
    const int32_t room = size - 1;
    // A cut through a multi-byte sequence is converted as the converter
    // reads it: at worst its last character is lost.
    const int32_t length = node->value.text.length < room ? node->value.text.length : room;
    // Windows-1252 takes at most as many bytes as the UTF-8 it comes from.
    const int32_t written = Utf8ToAnsi(node->value.text.chars, length, buffer);
    buffer[written > 0 ? written : 0] = '\0';
    return buffer;
}

void ReadRelationObject(MEMORY* memory, const JSON_NODE* object, RELATION_DATA_t* record)
{
    if (!memory || !object || !record)
        return;
    static const uint32_t kEndKeys[4] = {Crc32("actor"), Crc32("action"), Crc32("target"), Crc32("object")};
    char name[256];
    for (int32_t i = 0; i < 4; ++i)
        if (const char* text = JsonTextAnsi(object, kEndKeys[i], name, sizeof name))
            (&record->S)[i] = memory->ResolveConceptName(text);
    if (const JSON_NODE* truth = JSON_NODE::FindChild(object, Crc32("truth")))
        record->fTruth = static_cast<float>(JSON_NODE::GetNumber(truth, true));
}
