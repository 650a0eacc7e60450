// What a clause may grow by beyond its four role groups: the sub-clause of
// an end that is itself a relation, the relative clause after the subject
// or the target, the time expression of a target, the complements of the
// verb, the short answer and the sentences stored for a link. The generator
// does not write these yet: each answers that it has nothing to add, so
// that a clause is said with its role groups alone.
#include "language/generation/generated_sentence.h"
#include "language/generation/sentence_entry.h"

GENERATED_SENTENCE* GENERATED_SENTENCE::RealiseClauseEnd(INTERFACEABLE*, GENERATED_WORD_GROUP*, RELATION*)
{
    return nullptr;
}

void GENERATED_SENTENCE::AddRelativeClause(GENERATED_WORD_GROUP*) {}

void GENERATED_SENTENCE::AddPrepositionalTarget(RELATION*, GENERATED_WORD_GROUP*) {}

GENERATED_WORD_GROUP* GENERATED_SENTENCE::BuildShortAnswer(RELATION*, int32_t)
{
    return nullptr;
}

void GENERATED_SENTENCE::AddVerbComplements(CONCEPT*) {}
