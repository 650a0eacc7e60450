// "Il y a": a new thing at a place, or there at all, said as there being one
// (see generated_sentence.h).
#include "language/generation/generated_sentence.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "language/understanding/word_flags.h"

#include "memory/model/access_names.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

#include <cstring>
#include <string>

namespace {

bool StartsWith(const std::string& text, const char* head)
{
    return text.compare(0, std::strlen(head), head) == 0;
}

bool IsVowelLetter(char c)
{
    return std::strchr("aeiouyhAEIOUYH\xE0\xE2\xE9\xE8\xEA\xEE\xF4\xFB", c) != nullptr;
}

// The thing's group negated: the indefinite article becomes de ("pas de
// voiture", "pas d'arbre"); the partitive is de already.
std::string NegatedThing(const std::string& thing)
{
    for (const char* article : {"un ", "une ", "des "})
        if (StartsWith(thing, article)) {
            const std::string rest = thing.substr(std::strlen(article));
            return (!rest.empty() && IsVowelLetter(rest[0]) ? "d'" : "de ") + rest;
        }
    return thing;
}

} // namespace

bool GENERATED_SENTENCE::SaysThereIs(RELATION* relation)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* thing = EndConcept(relation, 0);
    CONCEPT* link = EndConcept(relation, 1);
    if (!memory || !thing || !link || (uGenFlags & GF_SUB_CLAUSE) || EndConcept(relation, 3))
        return false;
    CONCEPT* geoPos = memory->GetAccessConcept(AX_geoPosAction);
    CONCEPT* position = memory->GetAccessConcept(AX_positionAction);
    CONCEPT* existence = memory->GetAccessConcept(AX_contextualExistenceAction);
    // A said relation's link is an instance of it that inherits its truth.
    const float truth = relation->data.fTruth;
    const auto kindOf = [&](CONCEPT* cls) { return cls && (CONCEPT::IsA(link, cls) || IsAByTruth(link, cls, truth)); };
    const bool placed = kindOf(geoPos) || kindOf(position);
    if (kindOf(existence)) {
        if (EndConcept(relation, 2))
            return false;
    } else if (!placed || !EndConcept(relation, 2) || ConceptIsAction(EndConcept(relation, 2))) {
        return false;
    }
    // The thing is one the listener does not know yet: no participant, no
    // action, nothing asked, no name, nothing said before.
    return !IsSpeakerAndListener(thing) && thing != pSpeaker && thing != pListener && !ConceptIsAction(thing) &&
           !IsAskedConcept(thing) &&
           !GetWordFormOfConcept(thing, bPropername) && !IsKnownConcept(thing);
}

bool GENERATED_SENTENCE::BuildThereIs(RELATION* relation)
{
    bThereIs = SaysThereIs(relation) && AddSubjectAnswerGroup(relation, 1) != nullptr;
    return bThereIs != 0;
}

void GENERATED_SENTENCE::WriteThereIs(RELATION* relation)
{
    if (!bThereIs || !relation || szText[0] == '\0')
        return;
    std::string thing(szText);
    // With no place, the thing's group ends the sentence: no blank before
    // the mark.
    while (thing.size() >= 2 && thing[thing.size() - 2] == ' ')
        thing.erase(thing.size() - 2, 1);
    // The thing's group follows: its first letter is no capital.
    if (thing[0] >= 'A' && thing[0] <= 'Z')
        thing[0] = static_cast<char>(thing[0] - 'A' + 'a');
    else if (thing[0] == '\xC9')
        thing[0] = '\xE9';
    const float truth = relation->data.fTruth;
    std::string said;
    if (truth == 0.0f)
        said = "Y a-t-il " + thing;
    else if (truth < 0.0f)
        said = "Il n'y a pas " + NegatedThing(thing);
    else
        said = "Il y a " + thing;
    if (said.size() > static_cast<size_t>(kTextMax))
        return;
    std::memcpy(szText, said.c_str(), said.size() + 1);
}
