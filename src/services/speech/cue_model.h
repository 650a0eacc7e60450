// The cue model file "Res/CueModel.json": the recogniser's cue items (each a
// `TAL::MODEL`: the locutory relations a sentence shows, the illocutory
// relation it means, a value text and the model structure it belongs to) and
// the dialog's hard-coded answer phrases (`NLG::HARDCODE`), created in a
// memory before it listens.
//
// The file is one relaxed-JSON object:
//   cues: [ { locutoire: {actor: .., action: .., target: .., object: .., truth: ..},   (may repeat)
//             illocutoire: {...}, value: "text", structure: "concept name" }, ... ]
//   NLG:  [ { actor: .., action: .., target: .., truth: .., sz: "phrase" }, ... ]
// Keys are matched by the CRC-32 of their exact text; other keys are ignored.
// The model structure's key was only ever known by its identifier,
// 0x73A54377: files written by this program call it "structure", and the
// reader accepts both.
#pragma once

#include <cstdint>

struct MEMORY;

// Key identifiers of the cue model file.
constexpr uint32_t kCueKeyCues = 0x8B6B922Eu;        // "cues"
constexpr uint32_t kCueKeyLocutory = 0xBCE4C155u;    // "locutoire"
constexpr uint32_t kCueKeyIllocutory = 0xD1282854u;  // "illocutoire"
constexpr uint32_t kCueKeyValue = 0x1D775834u;       // "value"
constexpr uint32_t kCueKeyStructureId = 0x73A54377u; // the structure key of older files
constexpr uint32_t kCueKeyNlg = 0x3131ADE2u;         // "NLG"
constexpr const char* kCueKeyStructureName = "structure";

// The cue model file beside the program.
constexpr const char* kCueModelFile = "Res/CueModel.json";

// Reads the file at path and creates its records in the memory, under the
// memory lock: one TAL::MODEL per cue item, one NLG::HARDCODE per phrase. A
// missing or unparsable file creates nothing and reports nothing; loading
// twice creates the records twice.
void LoadCueModel(MEMORY* memory, const char* path);
