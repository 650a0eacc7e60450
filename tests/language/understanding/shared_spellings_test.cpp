// Tests of the verb forms offered for stored words of another kind: the
// tokeniser's analysed words of typed sentences, and which word of the
// spelling's two readings the sentence's structure keeps.
#include "base_memory.h"

#include "language/understanding/shared_spellings.h"
#include "language/understanding/tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The tokeniser's analysis flags: no conjugated form is stored.
constexpr uint32_t kSentenceFlags = WORD_ANALYSIS_t::kNoConjugatedForm;

// The analysed word of that text, or null.
const WORD_ANALYSIS_t* WordOf(const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, const char* text)
{
    for (int32_t i = 0; i < analysed.Count(); ++i)
        if (std::strcmp(analysed[i].szText, text) == 0)
            return &analysed[i];
    return nullptr;
}

} // namespace

// Each sentence's shared spelling read as the verb or as the word the
// lexicon stores, as a French reader reads it.
TEST(SharedSpellings, TheSentenceChoosesTheVerbOrTheStoredWord)
{
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("SharedSpellings");
    MEMORY_LOCK lock(memory.get());
    struct {
        const char* sentence;
        const char* word;
        bool verb; // read as a verb form
    } cases[] = {
        // A sentence needs a verb: after its subject or ne.
        {"le chat entre dans la maison", "entre", true},
        {"pierre gare sa voiture", "gare", true},
        {"je gare ma voiture", "gare", true},
        {"un homme gare les camions", "gare", true},
        {"le chat n entre pas dans la maison", "entre", true},
        {"est-ce que le chat entre dans la maison", "entre", true},
        // An order opens with its verb before its complement.
        {"entre dans la maison", "entre", true},
        {"gare la voiture", "gare", true},
        // A preposition governs a noun group or a pronoun.
        {"le chat entre et dort", "entre", true},
        {"qui entre", "entre", true},
        {"le chat dort entre deux arbres", "entre", false},
        {"pierre attend marie entre la gare et la maison", "entre", false},
        // After a compound tense's auxiliary, the participle.
        {"pierre a march\xE9 dans la rue", "march\xE9", true},
        {"les enfants ont march\xE9", "march\xE9", true},
        // A sentence that has its verb keeps the preposition and the nouns.
        {"le chat dort entre les arbres", "entre", false},
        {"pierre cherche la gare", "gare", false},
        {"marie va au march\xE9", "march\xE9", false},
        {"marie a un march\xE9", "march\xE9", false},
        {"pierre a la gare", "gare", false},
        // After a determiner or a preposition, a noun group.
        {"la gare", "gare", false},
        {"pomme de terre", "terre", false},
        // A word alone, or before the de of its complement, is the noun.
        {"gare", "gare", false},
        {"pomme de terre", "pomme", false},
        // A noun the lexicon stores beside a verb's spelling, in a
        // sentence whose verb is another word.
        {"le lit est grand", "lit", false},
        {"pierre dort dans le lit", "lit", false},
        {"la ferme est grande", "ferme", false},
        {"pierre travaille \xE0 la ferme", "ferme", false},
        {"paul vend sa ferme", "ferme", false},
        {"pierre demande de l aide \xE0 marie", "aide", false},
        {"l aide de marie", "aide", false},
        {"est-ce que la ferme est grande", "ferme", false},
        // The same spellings where the verb stands: after the subject, an
        // object pronoun or ne, in a relative clause, first in an order.
        {"marie lit deux lettres", "lit", true},
        {"la fille qui lit un livre boit du caf\xE9", "lit", true},
        {"marie lit le livre que paul \xE9" "crit", "lit", true},
        {"marie en lit un", "lit", true},
        {"pierre la ferme", "ferme", true},
        {"le gar\xE7on la ferme", "ferme", true},
        {"pierre ne la ferme pas", "ferme", true},
        {"marie l aide", "aide", true},
        {"aide marie", "aide", true},
        {"ferme la porte", "ferme", true},
        // A noun group whose noun is also a verb's second person (tu
        // livres, tu lettres) is no subject and its verb: the verb is lit.
        {"pierre lit les nouveaux livres", "lit", true},
        {"pierre lit les grandes lettres", "lit", true},
        // A spelling the lexicon stores as a verb's form alone is the
        // dictionary's noun after a determiner or a preposition, and stays
        // the verb after an object pronoun.
        {"la marche est facile", "marche", false},
        {"marie aime la marche", "marche", false},
        {"pierre conna\xEEt son sort", "sort", false},
        {"je le lis", "lis", true},
        {"paul sort", "sort", true},
        // The qui of a question opened by its preposition, or that ends it,
        // opens no clause whose verb the spelling would be.
        {"\xE0 qui donnes-tu le livre", "livre", false},
        {"tu donnes le livre \xE0 qui", "livre", false},
    };
    for (const auto& c : cases) {
        FRAME_ARRAY<WORD_ANALYSIS_t> analysed;
        TAL::SplitWords(memory.get(), c.sentence, &analysed, kSentenceFlags);
        TAL::ReadVerbFormsOfSharedSpellings(memory.get(), &analysed);
        TAL::ReadNounsOfSharedSpellings(memory.get(), &analysed, kSentenceFlags);
        const WORD_ANALYSIS_t* word = WordOf(analysed, c.word);
        ASSERT_NE(word, nullptr) << c.sentence;
        ASSERT_NE(word->pForm, nullptr) << c.sentence;
        EXPECT_EQ(word->Type.Shares(bVerb), c.verb) << c.sentence << ": " << c.word;
    }
}
