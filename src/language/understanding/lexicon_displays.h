// The lexicon's displays in the memory viewer's description windows: a word
// piece (prefix, root or suffix) with its renaming, its uses and its mask;
// a word form with its pieces, its text and its edition; a word type's mask.
// The viewer reaches them through its hooks, which InstallLexiconHooks fills.
//
// Index of this file:
// [SECTION] Word pieces
// [SECTION] Word forms and word types
//
// Drawn on the viewer thread under the memory lock held by the memory
// window, in the identifier scope of the element shown; a memory copied by
// the process debugger is shown read-only.
#pragma once

#include <cstdint>

struct ASSOCIATION;
struct INTERFACEABLE;
struct WORD_SNIPPET;
struct WORD_TYPE;

//-------------------------------------------------------------------------
// [SECTION] Word pieces
//-------------------------------------------------------------------------

// The text all piece editors type into (Windows-1252, 16 bytes): the text
// of the last piece whose edit box was switched on.
char* SnippetEditBuffer();

// The edit box (on: the piece's text to the buffer; off: the piece renamed
// to the buffer unless a piece of its kind has that text), the text or its
// input with "Ce snippet existe d\xE9j\xE0", the piece's uses, its mask.
int32_t DrawSnippetEditor(WORD_SNIPPET* piece);

//-------------------------------------------------------------------------
// [SECTION] Word forms and word types
//-------------------------------------------------------------------------

// "Association : ", the edition switch and the pieces, the word text (an
// edit re-keys the form), the edition popup while switched on (a changed
// root moves the form between the roots' lists), the mask and the form's
// derived and base forms.
int32_t DrawAssociations(ASSOCIATION* form);

// The word-type editor on the type's mask.
int32_t DisplayWordType(WORD_TYPE* type);
