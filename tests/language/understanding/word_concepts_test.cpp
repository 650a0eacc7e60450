// Tests of word concepts: one word concept per form, made once; a number's
// meaning; inheritance from source forms; meanings taken from a sibling
// form (a verb sibling, an agent suffix) or a new concept; the look-up
// flags; and the word forms that mean a concept, found back one by one.
#include "../../memory/engine/word_fixture.h"
#include "lexicon_fixture.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/lexicon_hooks.h"
#include "language/understanding/tokenizer.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_for_concept.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/access_names.h"
#include "memory/model/static_types.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using NAMES = std::vector<std::string>;

// A word graph with the lexicon's pieces: word types for nouns, verbs and
// determiners, and helpers that make roots, suffixes and forms.
struct WORDS : WORD_GRAPH {
    // The lock is declared before the concepts, so their initialisers already run under it:
    // members are built in the order of their declaration. It is released before the base class
    // and its memory go, since a derived class's members are destroyed before its base.
    MEMORY_LOCK lock{&g.memory};
    CONCEPT* numberResult = g.Make("numberResult", 1);
    CONCEPT* noun = WordType("noun", bNoun);
    CONCEPT* verb = WordType("verb", bVerb);
    CONCEPT* determiner = WordType("determiner", bArticle);

    // The mask of the attached WORD_TYPE is what ties forms to this concept: a word whose form has
    // bNoun is expected to become a kind of noun, and not of verb.
    CONCEPT* WordType(const char* name, WORD_FLAGS_t mask)
    {
        CONCEPT* c = g.Make(name, 2);
        INTERFACEABLE::Attach(c, WORD_TYPE::Create(&g.memory, mask), 0);
        return c;
    }
    WORD_ROOT* Root(const char* text, WORD_FLAGS_t mask = {}) { return WORD_ROOT::CreateNew(&g.memory, text, mask); }
    // The order differs from CreateForm's: here the suffix comes before the prefix, there the
    // pieces go prefix, root, infix, suffix. A form without infix passes an empty text, not null.
    // The key is a local, built from the text for this one call.
    ASSOCIATION* Form(const char* text, WORD_ROOT* root, WORD_FLAGS_t mask, WORD_SUFFIX* suffix = nullptr,
                      WORD_PREFIX* prefix = nullptr, const char* infix = "")
    {
        const WORD_KEY key(text);
        return LEXICON::CreateForm(&key, prefix, root, infix, suffix, mask, 0);
    }
    // Read before and after a call, this count tells how many concepts the call made, whatever
    // their names.
    int32_t Concepts() { return g.memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count; }

};

} // namespace

TEST(WordConcepts, AWordLookedUpTwiceHasOneWordConcept)
{
    WORDS w;
    WORD_ROOT* chat = w.Root("chat", bNoun);
    // A form brings no word concept with it; the first look-up below makes it.
    ASSOCIATION* form = w.Form("chat", chat, bNoun.Or(bGenderM));
    CONCEPT* first = FindWordConcept(&w.g.memory, "chat", 0, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w.g.memory.FindConceptByName("word:chat"), first);
    EXPECT_EQ(CONCEPT::GetInterface(form), first) << "the form and its word concept share a cluster";
    EXPECT_EQ(CONCEPT::IsA(first, w.word), 1);
    EXPECT_EQ(CONCEPT::IsA(first, w.noun), 1) << "the noun word type is a parent";
    EXPECT_EQ(CONCEPT::IsA(first, w.verb), 0);
    EXPECT_EQ(WORDS::MeaningNames(first), (NAMES{"chat"})) << "a lone form means a new concept named like it";

    // Both counts are taken after the first look-up. A second look-up that made another concept,
    // or added the noun parent again, would change one of them even though the returned pointer
    // stayed the same.
    const int32_t concepts = w.Concepts();
    const int32_t parents = CountRelations(first, 0);
    WORD_ANALYSIS_t analysis;
    EXPECT_EQ(FindWordConcept(&w.g.memory, "chat", 0, &analysis), first);
    EXPECT_EQ(analysis.pForm, form) << "the caller's analysis is filled";
    EXPECT_EQ(w.Concepts(), concepts) << "nothing is made the second time";
    EXPECT_EQ(CountRelations(first, 0), parents);
    EXPECT_EQ(WORDS::MeaningNames(first), (NAMES{"chat"}));
    EXPECT_EQ(MakeWordConceptFromText(&w.g.memory, "chat"), first);
    // No root or form has this text, so nothing is made and null comes back. The text "42" has no
    // form either, yet it gets a word concept.
    EXPECT_EQ(MakeWordConceptFromText(&w.g.memory, "chien"), nullptr) << "an unknown text";
    CONCEPT* figures = MakeWordConceptFromText(&w.g.memory, "42");
    ASSERT_NE(figures, nullptr) << "a number is always known";
    EXPECT_EQ(WORDS::MeaningNames(figures), (NAMES{"figure:42"}));
}

TEST(WordConcepts, ANumberInFiguresMeansItsNumberConcept)
{
    WORDS w;
    struct {
        const char* text;
        const char* meaning;
    } cases[] = {
        {"42", "figure:42"},
        {"2,5", "figure:2.5"},
    };
    // One root without a mask serves both numbers; the flags that matter are on the forms.
    WORD_ROOT* figures = w.Root("figures");
    for (const auto& c : cases) {
        ASSOCIATION* form = w.Form(c.text, figures, bArticle.Or(bFigure));
        ASSERT_NE(form, nullptr) << c.text;
        CONCEPT* word = CreateWordConcept(form, 0);
        ASSERT_NE(word, nullptr) << c.text;
        EXPECT_EQ(WORDS::MeaningNames(word), (NAMES{c.meaning})) << c.text << ": a comma is the decimal point";
        // The form has bArticle, the very mask of the determiner word type, so an ordinary word
        // would become its child. A number in figures keeps the general word parent and takes no
        // word type.
        EXPECT_EQ(CONCEPT::IsA(word, w.determiner), 0) << c.text << ": no word type";
        EXPECT_EQ(CONCEPT::IsA(word, w.word), 1) << c.text;
    }
}

TEST(WordConcepts, SourceFormsGiveInheritanceAndNoDefaultMeaning)
{
    WORDS w;
    CONCEPT* cat = w.Meaning("cat");
    ASSOCIATION* chat = w.Form("chat", w.Root("chat", bNoun), bNoun.Or(bGenderM));
    // WORDF_NO_MEANING keeps the default meaning, a new concept named "chat", from being made; cat
    // is then the one meaning this word has.
    AddMeaning(CreateWordConcept(chat, WORDF_NO_MEANING), cat, 0);
    // The plural gets a root of its own. On chat's root it would have a sibling to take from, and
    // the test could not tell inheritance through the link from inheritance through the root.
    ASSOCIATION* chats = w.Form("chats", w.Root("chats", bNoun), bNoun.Or(bQtyMul));
    // The source form comes first. The link has to exist before the word concept of chats is made,
    // because the parent is chosen at that moment.
    ASSOCIATION::Link(chat, chats);
    // Chat's word concept is already counted here, so the expected difference of one is the word
    // concept of chats.
    const int32_t concepts = w.Concepts();
    CONCEPT* word = CreateWordConcept(chats, 0);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(CONCEPT::IsA(word, CONCEPT::GetInterface(chat)), 1) << "a kind of its source's word";
    EXPECT_EQ(WORDS::MeaningNames(word), NAMES{}) << "no meaning of its own";
    EXPECT_EQ(w.Concepts(), concepts + 1) << "only the word concept is made";
}

TEST(WordConcepts, ANewFormTakesItsMeaningFromTheBestSibling)
{
    WORDS w;
    CONCEPT* eat = w.Meaning("eat", true);
    WORD_ROOT* mang = w.Root("mang", bVerb);
    ASSOCIATION* manger = w.Form("manger", mang, bVerb.Or(bInfinitive));
    // The sibling needs its meaning before the new form's word is made, since that is when the new
    // word looks for one.
    AddMeaning(CreateWordConcept(manger, WORDF_NO_MEANING), eat, 0);

    // A verb whose sibling is a verb becomes a kind of the sibling's word.
    ASSOCIATION* mange = w.Form("mange", mang, bVerb.Or(bPresentInd));
    CONCEPT* word = CreateWordConcept(mange, 0);
    // Eat is not copied to mange: it stays one step away, through the parent word:manger, which is
    // why the list of its own meanings is empty.
    EXPECT_EQ(CONCEPT::IsA(word, CONCEPT::GetInterface(manger)), 1);
    EXPECT_EQ(WORDS::MeaningNames(word), NAMES{});

    // A verb whose sibling is a noun takes the actions of the noun's meanings.
    CONCEPT* sing = w.Meaning("sing", true);
    CONCEPT* song = w.Meaning("song");
    // The noun's meaning gets an action to offer: a relation that starts from song, with sing as
    // its verb. The relation is then given a concept, because a meaning has to be a concept, and
    // chanter is expected to mean that concept rather than song itself.
    RELATION* sung = CONCEPT::CreateRelation(song, sing, song, nullptr, 1.0f, 0);
    CONCEPT* face = GetOrCreateRelationConcept(sung, nullptr);
    WORD_ROOT* chant = w.Root("chant", bNoun);
    AddMeaning(CreateWordConcept(w.Form("chant", chant, bNoun), WORDF_NO_MEANING), song, 0);
    CONCEPT* chanter = CreateWordConcept(w.Form("chanter", chant, bVerb.Or(bInfinitive)), 0);
    EXPECT_EQ(WORDS::MeaningNames(chanter), (NAMES{WORDS::Name(face)})) << "the song's action";

    // A noun on the agent suffix means the Actor of its sibling's action.
    w.actor->conceptFlags |= kConceptRoot;
    // The concept pushed on the suffix is what makes it an agent suffix. Danser means dance;
    // danseur has the same root but is a noun on this suffix, so it means the Actor element of
    // dance and not dance.
    WORD_SUFFIX* eur = WORD_SUFFIX::CreateNew(&w.g.memory, "eur", bNoun);
    *eur->aConcepts.Push() = w.actor;
    WORD_ROOT* dans = w.Root("dans", bVerb);
    CONCEPT* dance = w.Meaning("dance", true);
    // The Actor of dance has to be defined before danseur is made, or there would be no element
    // for the noun to mean.
    w.Define(dance, w.actor, w.entity);
    AddMeaning(CreateWordConcept(w.Form("danser", dans, bVerb.Or(bInfinitive)), WORDF_NO_MEANING), dance, 0);
    CONCEPT* danseur = CreateWordConcept(w.Form("danseur", dans, bNoun.Or(bGenderM), eur), 0);
    CONCEPT* dancer = CONCEPT::GetSubElement(dance, 0, 0);
    ASSERT_NE(dancer, nullptr);
    EXPECT_EQ(WORDS::MeaningNames(danseur), (NAMES{WORDS::Name(dancer)})) << "the Actor of dance";
}

TEST(WordConcepts, AnInfinitiveRaisesEverySiblingAlike)
{
    struct {
        const char* what;
        // The new form has an empty infix and the first sibling has "x". With "y" on the second,
        // neither matches and the first one made wins the tie; with an empty infix the second
        // scores higher and wins although it was made later.
        bool infixOfSecond; // the second sibling shares the new form's infix
        const char* expectedParent;
    } cases[] = {
        {"equal scores: the first sibling of the root", false, "word:aimais"},
        {"a higher score wins", true, "word:aimions"},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh graph, because a word concept made in one case would be found
        // again in the next.
        WORDS m;
        WORD_ROOT* aim = m.Root("aim", bVerb);
        // The infixes are not cut from the texts: they serve to set the scores. The siblings'
        // tenses differ, yet the tie shows that the tense gives neither of them an advantage
        // against an infinitive.
        ASSOCIATION* first = m.Form("aimais", aim, bVerb.Or(bPastContInd), nullptr, nullptr, "x");
        ASSOCIATION* second = m.Form("aimions", aim, bVerb.Or(bPresentInd), nullptr, nullptr, c.infixOfSecond ? "" : "y");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // With this flag a sibling still gives its word as parent, but no concept named "aimer" is
        // made if none does, so a failed choice cannot be hidden by a default meaning.
        CONCEPT* word = CreateWordConcept(m.Form("aimer", aim, bVerb.Or(bInfinitive)), WORDF_NO_NEW_MEANING_CONCEPT);
        ASSERT_NE(word, nullptr) << c.what;
        // The test made no word concept for either sibling. The winner's is made on the way, so it
        // is looked up by its name afterwards.
        CONCEPT* parent = m.g.memory.FindConceptByName(c.expectedParent);
        ASSERT_NE(parent, nullptr) << c.what;
        EXPECT_EQ(CONCEPT::IsA(word, parent), 1) << c.what;
    }
}

TEST(WordConcepts, LookUpFlags)
{
    WORDS w;
    WORD_ROOT* root = w.Root("zorglub", bNoun);
    ASSOCIATION* form = w.Form("zorglub", root, bNoun);
    const int32_t concepts = w.Concepts();
    // Null here means that the form has no word concept yet; the form itself exists.
    EXPECT_EQ(WORD_ANALYSIS_t::GetConcept(form, WORDF_NO_CREATE), nullptr) << "0x40: no word concept, none made";
    EXPECT_EQ(w.Concepts(), concepts);

    // All three cases keep the word type as parent; they differ in the meaning. The flag 0x20 asks
    // for none, while 0x80 forbids just the making of a new concept and comes out empty here
    // because the form has no sibling.
    struct {
        uint32_t flags;
        NAMES meanings;
        const char* what;
    } cases[] = {
        {WORDF_NO_MEANING, {}, "0x20: word types, no meaning"},
        {WORDF_NO_NEW_MEANING_CONCEPT, {}, "0x80: no sibling, no new concept"},
        {0, {"lone"}, "no flag: a new concept named like the text"},
    };
    for (const auto& c : cases) {
        // A new graph for each case: in a shared one, the word made by the first case would be
        // returned to the others with its meanings already settled.
        WORDS m;
        ASSOCIATION* lone = m.Form("lone", m.Root("lone", bNoun), bNoun);
        CONCEPT* word = CreateWordConcept(lone, c.flags);
        ASSERT_NE(word, nullptr) << c.what;
        EXPECT_EQ(CONCEPT::IsA(word, m.noun), 1) << c.what;
        EXPECT_EQ(WORDS::MeaningNames(word), c.meanings) << c.what;
        EXPECT_EQ(WORD_ANALYSIS_t::GetConcept(lone, WORDF_NO_CREATE), word) << c.what << ": found once made";
    }
}

TEST(WordConcepts, TheFormsOfAConceptComeOneByOne)
{
    WORDS w;
    CONCEPT* cat = w.Meaning("cat");
    WORD_ROOT* chat = w.Root("chat", bNoun);
    const struct {
        const char* text;
        WORD_FLAGS_t mask;
    } forms[] = {{"chat", bNoun.Or(bGenderM)}, {"chatte", bNoun.Or(bGenderF)}, {"matou", bNoun.Or(bGenderM)}};
    for (const auto& f : forms)
        AddMeaning(CreateWordConcept(w.Form(f.text, chat, f.mask), WORDF_NO_MEANING), cat, 0);
    // This word means cat as well, but no list below has it: even the empty mask, which lets every
    // flagged form through, passes over a word without flags.
    AddMeaning(w.LexWord("minou", {0, 0}), cat, 0); // a word without mask

    struct {
        WORD_FLAGS_t mask;
        NAMES expected;
    } cases[] = {
        {{}, {"chat", "chatte", "matou"}},
        {bGenderF, {"chatte"}},
        {bVerb, {}},
    };
    for (const auto& c : cases) {
        NAMES found;
        // The iterator lives outside the loop because each call leaves it after the form it
        // returned, so the next call goes on from there. A new mask starts with a new iterator.
        RITER it(cat, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        // Three forms are expected at most. The bound of ten ends a walk that would not advance,
        // and the comparison then fails instead of the test hanging.
        for (int guard = 0; guard < 10; ++guard) {
            ASSOCIATION* form = GetWordFormOfConcept(cat, &it, c.mask, 0);
            if (!form)
                break;
            found.push_back(form->szText);
        }
        // The order counts too: forms come in the order in which their meanings were added.
        EXPECT_EQ(found, c.expected) << WORD_FLAGS_t::ToText(c.mask, 0);
    }
    EXPECT_STREQ(GetWordFormOfConcept(cat, nullptr, bGenderF, 0)->szText, "chatte") << "without an iterator";
    EXPECT_EQ(GetWordFormOfConcept(nullptr, nullptr, {}, 0), nullptr);
}

TEST(WordConcepts, TheNearestWordsGiveTheFormsOfAConcept)
{
    // cat has chat and chatte; kitten, a cat, has chaton of its own (and a
    // relation from a feminine form that means nothing); tom, a cat, has no
    // word. A walk that stops at the nearest words answers from kitten's own
    // words alone.
    WORDS w;
    CONCEPT* cat = w.Meaning("cat");
    CONCEPT* kitten = w.Meaning("kitten");
    CONCEPT* tom = w.Meaning("tom");
    w.g.Parent(kitten, cat);
    w.g.Parent(tom, cat);
    WORD_ROOT* chat = w.Root("chat", bNoun);
    auto word = [&](const char* text, WORD_FLAGS_t mask) {
        return CreateWordConcept(w.Form(text, chat, mask), WORDF_NO_MEANING);
    };
    AddMeaning(word("chat", bNoun.Or(bGenderM)), cat, 0);
    AddMeaning(word("chatte", bNoun.Or(bGenderF)), cat, 0);
    AddMeaning(word("chaton", bNoun.Or(bGenderM)), kitten, 0);
    // Minette is feminine and has a relation to kitten, but through near and not as a meaning. It
    // must neither be returned as kitten's feminine form nor count as one of kitten's words.
    CONCEPT* minette = word("minette", bNoun.Or(bGenderF));
    ASSERT_NE(CONCEPT::CreateRelation(minette, w.Meaning("near"), kitten, nullptr, 1.0f, 0), nullptr);

    // With walk 1 the search ends at the first concept that has words, even if none fits the mask:
    // kitten has chaton, which is masculine, so a feminine form gives null. With walk 0 it goes on
    // to cat and finds chatte. Tom has no word, so even walk 1 goes up to cat.
    struct {
        CONCEPT* node;
        WORD_FLAGS_t mask;
        int walk;
        const char* expected; // null: no form
    } cases[] = {
        {kitten, bNoun, 1, "chaton"},
        {kitten, bGenderF, 1, nullptr},
        {kitten, bGenderF, 0, "chatte"},
        {kitten, bVerb, 1, nullptr},
        {tom, bGenderF, 1, "chatte"},
        {tom, bNoun, 1, "chat"},
        {cat, bGenderF, 1, "chatte"},
    };
    for (const auto& c : cases) {
        const std::string what = WORDS::Name(c.node) + " " + WORD_FLAGS_t::ToText(c.mask, 0) +
                                 (c.walk ? " nearest" : " all");
        ASSOCIATION* form = GetWordFormOfConcept(c.node, nullptr, c.mask, c.walk);
        // EXPECT_STREQ takes null on either side and treats it as equal to null alone, so "no
        // form" is compared like the other results.
        EXPECT_STREQ(form ? form->szText : nullptr, c.expected) << what;
        // The caller's own iterator takes the whole walk: the same first form.
        RITER it(c.node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        ASSOCIATION* walked = GetWordFormOfConcept(c.node, &it, c.mask, c.walk);
        EXPECT_EQ(walked, form) << what << ": through a walk of the caller";
    }
}

TEST(WordConcepts, StrictlyNominalMasks)
{
    // One nominal flag is needed and no flag of another word class may stand beside it. Gender
    // does not matter: adjective with feminine passes, noun with verb does not, and an article or
    // an empty mask has nothing nominal.
    struct {
        WORD_FLAGS_t mask;
        bool expected;
    } cases[] = {
        {bNoun, true},
        {bAdjective.Or(bGenderF), true},
        {bPropername, true},
        {bNoun.Or(bVerb), false},
        {bAdjective.Or(bAdverb), false},
        {bNoun.Or(bPrep), false},
        {bArticle, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WORD_FLAGS_t::IsStrictNominal(c.mask), c.expected) << WORD_FLAGS_t::ToText(c.mask, 0);
}

TEST(WordConcepts, TheMemorysLookUpsGoThroughTheLexicon)
{
    WORDS w;
    WORD_ROOT* root = w.Root("chat", bNoun);
    ASSOCIATION* chat = w.Form("chat", root, bNoun.Or(bGenderM));
    w.Form("le", w.Root("le", bArticle), bArticle.Or(bGenderM));
    CONCEPT* cat = w.Meaning("cat");

    // A text made a word: the lexicon's word concept, with its word type.
    RELATION* meaning = CONCEPT::AddWordForText(cat, "chat");
    ASSERT_NE(meaning, nullptr);
    // The meaning relation runs from the word to the concept, so the word is at its S end.
    CONCEPT* word = CONCEPT::Cast(meaning->data.S);
    EXPECT_EQ(word, CONCEPT::GetInterface(chat)) << "the form's own word concept";
    EXPECT_EQ(CONCEPT::IsA(word, w.noun), 1);

    // A text value of two words: the lexicon's group of their word concepts.
    CONCEPT* pet = w.Meaning("pet");
    // Both "le" and "chat" have forms in this graph, so the text splits into two known words, and
    // the name of the group joins them with a plus sign.
    CONCEPT* valued = CONCEPT::SetTextValue(pet, "le chat", 0, nullptr);
    ASSERT_NE(valued, nullptr);
    EXPECT_EQ(WORDS::Name(valued), "WG:le+chat");
    EXPECT_EQ(CONCEPT::IsA(valued, w.wordGroup), 1);
    EXPECT_EQ(GetBestMeaning(valued), pet);

    // Without the lexicon the stand-in answers: a bare "word:" concept.
    RemoveLexiconHooks();
    EXPECT_EQ(GetWordLookupHooks().tokenize, nullptr);
    RELATION* plain = CONCEPT::AddWordForText(cat, "chien");
    // The hooks are shared by the whole program, so they are put back before the first ASSERT: a
    // failing ASSERT leaves the test at once and would leave later tests without the lexicon.
    InstallLexiconHooks();
    ASSERT_NE(plain, nullptr);
    CONCEPT* bare = CONCEPT::Cast(plain->data.S);
    EXPECT_EQ(WORDS::Name(bare), "word:chien");
    EXPECT_EQ(CONCEPT::IsA(bare, w.noun), 0);
    EXPECT_EQ(ASSOCIATION::GetInterface(bare), nullptr);
}

// Over the base lexicon, after sentences of its forms were tokenised: the
// meaning walk of its concepts takes what the walk over the whole arrays of
// their ancestors (word classes of thousands of words among them) takes, and
// each concept means what the full search finds.
TEST(WordConcepts, EveryWordOfTheBaseLexiconIsWalkedAsAFullWalkWalksIt)
{
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    ASSERT_EQ(MemoryLoadFrom(&memory, BaseDumpFile()), 1);
    CONCEPT* word = memory.GetAccessConcept(AX_word);
    CONCEPT* mean = memory.GetAccessConcept(AX_meanAction);
    ASSERT_NE(word, nullptr);
    ASSERT_NE(mean, nullptr);
    LEXICON::InitConjugation(&memory);
    // Sentences of 20 stored forms of plain letters (every seventh), tokenised
    // as the program reads them: their word concepts are made.
    TYPE_TABLE* forms = memory.GetTableFor(StaticType(ST_ASSOCIATION));
    std::string sentence;
    int32_t inSentence = 0;
    int32_t candidates = 0;
    // The count is read again at each turn, so the loop still ends correctly if tokenising adds
    // forms to the table it walks.
    for (int32_t i = 0; i < forms->elements.count; ++i) {
        const std::string text = static_cast<ASSOCIATION*>(forms->elements[i])->szText;
        // The order of the conditions matters: the counter moves only for forms that passed the
        // length and letter tests. The 7th, 14th and 21st such forms are taken, so one sentence of
        // 20 uses up 140 of them.
        if (text.size() < 3 || text.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos ||
            ++candidates % 7 != 0)
            continue;
        sentence += (inSentence ? " " : "") + text;
        if (++inSentence < 20)
            continue;
        TAL::WORD_SEQUENCE sequence;
        TAL::Tokenize(&memory, sentence.c_str(), &sequence,
                      WORD_ANALYSIS_t::kNoConjugatedForm | WORD_ANALYSIS_t::kNoOtherForm);
        sentence.clear();
        inSentence = 0;
    }
    int32_t walked = 0;
    int32_t index = 0;
    for (void* element : memory.GetTableFor(StaticType(ST_CONCEPT))->elements) {
        CONCEPT* node = CONCEPT::Cast(static_cast<INTERFACEABLE*>(element));
        // Every 8th concept: the full walks read the large classes.
        if (!node || node == word || index++ % 8 != 0)
            continue;
        ASSERT_EQ(WalkedMeanings(node), FullWalkMeanings(node, mean)) << STRUCTURE_GRAPH::Name(node);
        const WALK full = MeaningWalk(node, mean, false);
        const WALK subjectSide = MeaningWalk(node, mean, true);
        // Walking the subject side alone has to take the same meanings as the full walk; this is
        // what allows the shorter walk to stand in for the longer one.
        ASSERT_EQ(subjectSide.taken, full.taken) << STRUCTURE_GRAPH::Name(node);
        walked += 1;
    }
    // This keeps the loop from passing on next to nothing. With one concept in eight taken, more
    // than 1000 walks need at least 8001 concepts to choose from.
    EXPECT_GT(walked, 1000) << "the lexicon's concepts";
}
