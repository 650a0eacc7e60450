// Relation objects of the dialog's data files (scenarios, points of
// interest, cue model entries): "actor", "action", "target" and "object"
// name the four ends, "truth" is a number. Texts are UTF-8 in the files;
// names are looked up in Windows-1252, as the memory keeps them.
#pragma once

#include <cstdint>

struct JSON_NODE;
struct MEMORY;
struct RELATION_DATA_t;

// The node's text converted to Windows-1252 into the buffer (cut to fit);
// null when the node is null or not a text.
const char* JsonNodeTextAnsi(const JSON_NODE* node, char* buffer, int32_t size);
// The text of the object's member with that key, converted to Windows-1252
// into the buffer (cut to fit); null when the member is absent or not a text.
const char* JsonTextAnsi(const JSON_NODE* object, uint32_t keyId, char* buffer, int32_t size);

// Reads the members present over the record: each end through the memory's
// name resolution ("#NULL" none, "WH$x" a question placeholder, "i#class"
// an instance, an unknown name a new concept under "Actor"), the truth as a
// number. Absent members keep the record's values.
void ReadRelationObject(MEMORY* memory, const JSON_NODE* object, RELATION_DATA_t* record);
