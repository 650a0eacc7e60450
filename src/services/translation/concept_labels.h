// Translated concept labels: the text a concept graph shows for a concept in
// its chosen language (French, English, or None = the concept's name).
//
// A concept that is a word shows its own name. Another concept shows a word
// that means it in the chosen language, found through the memory's meaning
// relations <word, meanAction, concept>; when the memory only knows a word
// of the other language, the word is translated once by the process's
// TRANSLATOR (cache "Res/TranslatorCache.json" beside the program) and the
// translation is taught to the memory: a word concept "word:<translation>"
// with <new word, meanAction, source word> and <new word, inheriteAction,
// language>, so that the service is not asked again. The language concepts
// are "wordFR" (0x1129AFF6) and "wordEN" (0x2E05A07A), made when missing.
//
// Labels are kept per graph, keyed by the CRC-32 of {concept id, language,
// short-form flag}, under the graph's label spin lock; the translator, which
// graphs of several threads share, is used under a lock of its own (a
// request is bounded by the service settings' time-out). A label, once made,
// stays as it is. A label the service could not translate shows the source
// word's text and is asked again once the translator's pause is over. While
// the service has no address in the settings the translator is not asked at
// all: the label is the source word's, asked again once an address is set.
//
// Caller: the drawing thread, holding the memory lock (the memory gains
// concepts and relations from here).
//
// Index of this file:
// [SECTION] Label fields of a graph
// [SECTION] Labels
// [SECTION] Drawing
#pragma once

#include "core/text.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

struct ASSOCIATION;
struct CONCEPT;
struct INTERFACEABLE;
struct MEMORY;
struct ImGuiContext;
struct TRANSLATOR;

//-------------------------------------------------------------------------
// [SECTION] Label fields of a graph
//-------------------------------------------------------------------------

enum LABEL_LANGUAGE : int32_t {
    LABEL_FRENCH = 0,
    LABEL_ENGLISH = 1,
    LABEL_NONE = 2, // plain concept names
};

constexpr uint32_t kFrenchWordNameId = 0x1129AFF6u;  // "wordFR"
constexpr uint32_t kEnglishWordNameId = 0x2E05A07Au; // "wordEN"
constexpr uint32_t kDefaultLabelColour = 0xFF1A1A1Au;

struct CONCEPT_LABELS {
    struct ENTRY {
        STRING text;
        int32_t provisional = 0; // the source word's text, shown until a translation comes
    };
    int32_t lock = 0;                 // spin lock
    int32_t language = LABEL_FRENCH;  // LABEL_LANGUAGE
    std::unordered_map<uint32_t, std::unique_ptr<ENTRY>> cache;
};

//-------------------------------------------------------------------------
// [SECTION] Labels
//-------------------------------------------------------------------------

// The label of the concept in the graph's language (never null, may be "").
// The text is the graph's and stays valid until the same label is asked
// again (a provisional label may then change).
const char* GetTranslatedConceptText(CONCEPT_LABELS* graph, CONCEPT* concept_, int32_t shortForm);
// The same, with *provisional (when given) set to 1 when the label is the
// source word's text standing in until a translation comes, else 0.
const char* GetConceptLabel(CONCEPT_LABELS* graph, CONCEPT* concept_, int32_t shortForm, int32_t* provisional);

// The translation of the source word W (lexicon entry entry) into the label
// and into the memory; the label's text. Called by GetTranslatedConceptText.
const char* TranslateConceptWord(CONCEPT_LABELS* graph, TRANSLATOR* translator, MEMORY* memory, STRING* label,
                                 ASSOCIATION* entry, CONCEPT* language, int32_t labelLanguage, const char* source,
                                 const char* target, CONCEPT* word);

// The length of the short form of a name of length characters: up to six
// characters before the first '(' of a name that ends with ')', else six
// before its end; the whole name when that leaves less than one character.
int32_t ShortNameLength(const char* name, int32_t length);

// The process's translator, made on first use with the cache file beside the
// program, and ended (saving its cache) at exit.
TRANSLATOR* GetLabelTranslator();
// Test hook: the labels use translator (not owned; null: the process's own
// again); the previous one is returned.
TRANSLATOR* SetLabelTranslator(TRANSLATOR* translator);

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

// Draws the element's label as text at the UI's cursor, in the given colour
// with the short form, else in the default label colour with the given
// colour's alpha; 1 when the mouse is over the label's box: the box of half
// sizes (halfWidth, halfHeight) about (x, y) turned by angle (radians),
// edges excluded. A hovered element is stored in *hovered when it is given.
int32_t DrawTranslatedConceptLabel(CONCEPT_LABELS* graph, ImGuiContext* ui, INTERFACEABLE* element,
                                   uint32_t colour, int32_t shortForm, float x, float y, float halfWidth,
                                   float halfHeight, float angle, INTERFACEABLE** hovered);

// The hit test alone: the point p turned about (x, y) by angle lies strictly
// inside the box of half sizes (halfWidth, halfHeight).
bool LabelBoxHit(float px, float py, float x, float y, float halfWidth, float halfHeight, float angle);
