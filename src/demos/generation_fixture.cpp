// The generation fixture (see generation_fixture.h). The relations are
// numbered 1 to 31 in the order they are made; Face(n) is the concept that
// stands for relation n, Def(c) the relation that defines concept c.
#include "demos/generation_fixture.h"

#include "core/log.h"
#include "demos/base_concepts.h"
#include "language/generation/generated_sentence.h"
#include "language/generation/sentence_entry.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

namespace {

// Every concept the fixture finds by name, checked before anything is made.
enum WORLD_NAME : int {
    // The values index both kWorldNames and WORLD::named, so a new name goes at the same place in
    // the enum and in the string table, before WN_COUNT.
    WN_person, WN_car, WN_tree, WN_vegetable, WN_cat, WN_followAction, WN_greenAction, WN_giveAction,
    WN_movePosAction, WN_France, WN_geoPosOverAction, WN_chair, WN_eatAction, WN_loveAction, WN_dog,
    WN_yogaAction, WN_truck, WN_bigAction, WN_openAction, WN_door, WN_noise, WN_walkAction, WN_speakAction,
    WN_drinkAction, WN_water, WN_bread, WN_apple, WN_monday, WN_timePosOfAction, WN_december,
    WN_rightPosAction, WN_street, WN_hospital, WN_turnAction, WN_leftPosAction, WN_informAction, WN_COUNT
};

// The array size is fixed by WN_COUNT: a string too many does not compile, but one too few leaves
// a null at the end, and a swapped pair compiles and mixes up two concepts.
constexpr const char* kWorldNames[WN_COUNT] = {
    "person", "car", "tree", "vegetable", "cat", "followAction", "greenAction", "giveAction",
    "movePosAction", "France", "geoPosOverAction", "chair", "eatAction", "loveAction", "dog",
    "yogaAction", "truck", "bigAction", "openAction", "door", "noise", "walkAction", "speakAction",
    "drinkAction", "water", "bread", "apple", "monday", "timePosOfAction", "december",
    "rightPosAction", "street", "hospital", "turnAction", "leftPosAction", "informAction",
};

// Relation record flag of the three relations the world states as instances.
constexpr uint32_t kFixtureInstanceFlag = 0x10;
// Instance level of the samples that stand for a single, known thing.
constexpr int32_t kFixtureLevelHundred = 100;
// Generation flags of the one call that says a sentence concept's content.
constexpr uint32_t kFixtureSayFlags = 4;

// Working state of one run: the concepts found, the relations made and the sentences said. The
// helpers pass nulls along instead of stopping, so a concept that could not be made costs only the
// relations and sentences that depend on it.
struct WORLD {
    MEMORY* memory = nullptr;
    CONCEPT* named[WN_COUNT] = {};
    CONCEPT* owner = nullptr;
    CONCEPT* yogaTarget = nullptr;
    // Slot 0 stays empty so that rel[n] is relation n, and likewise for made[n].
    RELATION* rel[kGenerationFixtureRelations + 1] = {}; // 1-based
    // Copies of the records as they stood on creation; later changes to a live relation do not
    // reach them.
    RELATION_DATA_t made[kGenerationFixtureRelations + 1] = {};
    std::vector<std::string> said;

    CONCEPT* N(WORLD_NAME name) const { return named[name]; }
    // A null class gives a null concept, which Rel then turns into a missing relation when it is
    // the subject.
    CONCEPT* New(CONCEPT* cls) const { return cls ? memory->CreateConcept(cls, nullptr, 0, 1.0f) : nullptr; }
    CONCEPT* Person(const char* name, const char* word) const
    {
        CONCEPT* node = memory->CreateConcept(N(WN_person), name, 0, 1.0f);
        // The name identifies the concept and the word is a text for it; they can differ, as with
        // Sobrak and "SobrakMatin". A null word adds none.
        if (node && word)
            CONCEPT::AddWordForText(node, word);
        return node;
    }
    // Relation n, <s, l, t[, p]>; its concept made when face is set.
    RELATION* Rel(int n, CONCEPT* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p, float truth,
                  uint32_t flags, bool face)
    {
        // Only the subject and the link are required here. A null target or fourth member is
        // handed on as it is.
        RELATION* relation = s && l ? CONCEPT::CreateRelation(s, l, t, p, truth, flags) : nullptr;
        if (relation && face)
            GetOrCreateRelationConcept(relation, nullptr);
        // Stored even when null, so a failed relation keeps its number and the later ones do not
        // shift.
        rel[n] = relation;
        if (relation)
            made[n] = relation->data;
        return relation;
    }
    // Makes the concept when the relation has none yet, so calling it can add to the memory. Def
    // leads back from such a concept to its relation.
    CONCEPT* Face(int n) const { return rel[n] ? GetOrCreateRelationConcept(rel[n], nullptr) : nullptr; }
    static RELATION* Def(CONCEPT* node) { return node ? CONCEPT::GetDefiningRelation(node) : nullptr; }

    // Generation call number call: informs the listener of the relation.
    void Say(int call, RELATION* relation, CONCEPT* speaker, CONCEPT* listener, uint32_t flags = 0)
    {
        // A null relation, or a generator that answers null, gives an empty text that is still
        // logged and appended. Sentence number call therefore stays at said[call - 1].
        GENERATED_SENTENCE* sentence =
            relation ? GenerateSentenceFromRel(N(WN_informAction), relation, speaker, listener, nullptr, flags,
                                               nullptr, nullptr)
                     : nullptr;
        const char* text = sentence ? sentence->szText : "";
        LogPrintf("TestGeneration %d: %s\n", call, text);
        said.emplace_back(text);
    }
};

// All named concepts, handles and the owner found; false, the first missing
// one logged, otherwise.
bool FindWorld(WORLD* w)
{
    for (int i = 0; i < WN_COUNT; ++i) {
        w->named[i] = BaseConcept(w->memory, kWorldNames[i]);
        if (!w->named[i]) {
            LogPrintf("TestGeneration: no concept named \"%s\"\n", kWorldNames[i]);
            return false;
        }
    }
    w->owner = w->memory->GetOwnerConcept();
    // The yoga instance of relation 8 is made from this concept, which is the target slot of
    // yogaAction and not a name in the table.
    w->yogaTarget = CONCEPT::GetSubElement(w->N(WN_yogaAction), 2, 0);
    // The conditions are tried in order, so only the first missing item is logged. The access
    // concepts are checked apart from the names because relations 14 and 28 and the sentence
    // concept are built from them.
    const char* missing = !w->owner                                ? "the owner"
                          : !w->memory->GetAccessConcept(AX_followAction) ? "followAction"
                          : !w->memory->GetAccessConcept(AX_sayAction)    ? "sayAction"
                          : !w->memory->GetAccessConcept(AX_sentence)     ? "sentence"
                          : !w->yogaTarget                                ? "the target of yogaAction"
                                                                          : nullptr;
    if (missing)
        LogPrintf("TestGeneration: no concept named \"%s\"\n", missing);
    return !missing;
}

} // namespace

void TestGeneration(MEMORY* memory, GENERATION_FIXTURE_RUN* runOut)
{
    if (!memory)
        return;
    // Set before the lookup, so the memory is blocked even when a name is missing and nothing gets
    // built.
    memory->SetBlockReason(2, "TestGeneration");
    MEMORY_LOCK lock(memory);
    WORLD w;
    w.memory = memory;
    // Leaving here makes no concept and does not touch runOut, so a caller that reuses a run would
    // still see its former content.
    if (!FindWorld(&w))
        return;
    CONCEPT* const owner = w.owner;

    // The persons; both of Tisek's family names go to Tisek.
    CONCEPT* tobrel = w.Person("Tobrel", "Tobrel");
    CONCEPT* tisek = w.Person("Tisek", "Tisek");
    CONCEPT* tisek1 = w.Person("Tisek1", nullptr);
    CONCEPT* tisek2 = w.Person("Tisek2", nullptr);
    CONCEPT* sobrak = w.Person("Sobrak", "SobrakMatin");
    if (tisek) {
        CONCEPT::AddWordForText(tisek, "DorvelTisek1");
        CONCEPT::AddWordForText(tisek, "DorvelTisek2");
    }

    // The things.
    CONCEPT* car1 = w.New(w.N(WN_car));
    CONCEPT* tree1 = w.New(w.N(WN_tree));
    CONCEPT* vegetable1 = w.New(w.N(WN_vegetable));
    CONCEPT* cat1 = w.New(w.N(WN_cat));

    // The relations.
    w.Rel(1, cat1, w.N(WN_followAction), w.N(WN_car), nullptr, 1.0f, 0, false);
    w.Rel(2, tree1, w.N(WN_greenAction), w.N(WN_car), nullptr, 1.0f, 0, true);
    // With a giving action the receiver is the target and the thing given is the fourth member;
    // relation 18 follows the same layout.
    w.Rel(3, tobrel, w.N(WN_giveAction), tisek, vegetable1, 1.0f, 0, false);
    w.Rel(4, tobrel, w.N(WN_movePosAction), w.N(WN_France), nullptr, 1.0f, 0, true);
    w.Rel(5, vegetable1, w.N(WN_geoPosOverAction), w.N(WN_chair), nullptr, 1.0f, 0, false);
    w.Rel(6, tobrel, w.N(WN_eatAction), vegetable1, nullptr, 1.0f, 0, true);
    w.Rel(7, tobrel, w.N(WN_loveAction), w.N(WN_dog), nullptr, 1.0f, kFixtureInstanceFlag, false);
    // Created between relations 7 and 8, just before its use. Only the order of the relations
    // matters for the numbering, not that of the concepts between them.
    CONCEPT* yoga1 = w.New(w.yogaTarget);
    w.Rel(8, tobrel, w.N(WN_yogaAction), yoga1, nullptr, 1.0f, kFixtureInstanceFlag, true);
    w.Rel(9, w.N(WN_truck), w.N(WN_greenAction), w.N(WN_car), nullptr, 1.0f, 0, false);
    w.Rel(10, tisek, w.N(WN_bigAction), tobrel, nullptr, 1.0f, 0, false);
    w.Rel(11, tobrel, w.N(WN_loveAction), vegetable1, nullptr, 1.0f, kFixtureInstanceFlag, true);
    CONCEPT* door1 = w.New(w.N(WN_door));
    w.Rel(12, tisek, w.N(WN_openAction), door1, nullptr, 1.0f, 0, true);
    w.Rel(13, tisek, w.N(WN_movePosAction), w.N(WN_France), nullptr, 1.0f, 0, true);
    // Links two earlier relations through their concepts: Tisek opening the door and Tisek going
    // to France. Relations 12 and 13 must therefore exist by now.
    w.Rel(14, w.Face(12), memory->GetAccessConcept(AX_followAction), w.Face(13), nullptr, 1.0f, 0, false);
    w.Rel(15, tobrel, w.N(WN_loveAction), w.N(WN_cat), nullptr, 1.0f, 0, true);
    w.Rel(16, tobrel, w.N(WN_loveAction), w.N(WN_dog), nullptr, 1.0f, 0, true);
    w.Rel(17, sobrak, w.N(WN_eatAction), vegetable1, nullptr, 1.0f, 0, true);
    w.Rel(18, owner, w.N(WN_giveAction), tobrel, vegetable1, 1.0f, 0, false);
    CONCEPT* cat2 = w.New(w.N(WN_cat));
    if (cat2)
        INTERFACEABLE::SetInstanceLevel(cat2, kFixtureLevelHundred, 1);
    // One of the two relations stated with a truth of -1 instead of 1; the other is number 24.
    w.Rel(19, sobrak, w.N(WN_loveAction), cat2, nullptr, -1.0f, 0, true);
    CONCEPT* vegetable2 = w.New(w.N(WN_vegetable));
    w.Rel(20, tobrel, w.N(WN_eatAction), vegetable2, nullptr, 1.0f, 0, true);
    // The eating event of relation 20 also becomes a kind of noise and of walkAction. The parents
    // are added after the relation is made, so made[20] was copied before them.
    if (CONCEPT* eating = w.Face(20)) {
        CONCEPT::AddParent(eating, w.N(WN_noise), 1.0f);
        CONCEPT::AddParent(eating, w.N(WN_walkAction), 1.0f);
    }
    w.Rel(21, owner, w.N(WN_speakAction), tobrel, nullptr, 1.0f, 0, false);
    w.Rel(22, sobrak, w.N(WN_drinkAction), w.N(WN_water), nullptr, 1.0f, 0, true);
    w.Rel(23, sobrak, w.N(WN_eatAction), w.N(WN_bread), nullptr, 1.0f, 0, true);
    CONCEPT* apple1 = w.New(w.N(WN_apple));
    w.Rel(24, tobrel, w.N(WN_eatAction), apple1, nullptr, -1.0f, 0, true);
    if (apple1)
        INTERFACEABLE::SetInstanceLevel(apple1, kFixtureLevelHundred, 1);
    w.Rel(25, car1, w.N(WN_greenAction), w.N(WN_car), nullptr, 1.0f, 0, false);
    CONCEPT* monday1 = w.New(w.N(WN_monday));
    CONCEPT* december1 = w.New(w.N(WN_december));
    w.Rel(26, monday1, w.N(WN_timePosOfAction), december1, nullptr, 1.0f, 0, false);
    w.Rel(27, tobrel, w.N(WN_speakAction), tisek, nullptr, 1.0f, 0, false);
    CONCEPT* sentence1 = w.New(memory->GetAccessConcept(AX_sentence));
    w.Rel(28, owner, memory->GetAccessConcept(AX_sayAction), tobrel, sentence1, 1.0f, 0, false);
    // The result is dropped on purpose of no later use: no relation refers to this concept, but it
    // remains in the memory.
    w.New(w.N(WN_rightPosAction));
    CONCEPT* street1 = w.New(w.N(WN_street));
    if (street1)
        CONCEPT::AddWordForText(street1, "rue Kolotoure");
    CONCEPT* hospital1 = w.New(w.N(WN_hospital));
    if (hospital1)
        INTERFACEABLE::SetInstanceLevel(hospital1, kFixtureLevelHundred, 1);
    // The last three relations share street1, as target of the turn and then as subject of two
    // positions, so the street must be made before them.
    w.Rel(29, owner, w.N(WN_turnAction), street1, nullptr, 1.0f, 0, true);
    w.Rel(30, street1, w.N(WN_leftPosAction), owner, nullptr, 1.0f, 0, true);
    w.Rel(31, street1, w.N(WN_leftPosAction), hospital1, nullptr, 1.0f, 0, true);

    // The sentences.
    w.Say(1, w.rel[1], tisek, tobrel);
    w.Say(2, w.rel[2], owner, tobrel);
    w.Say(3, w.rel[25], owner, tobrel);
    w.Say(4, w.rel[3], owner, tobrel);
    w.Say(5, WORLD::Def(w.Face(4)), owner, tobrel);
    w.Say(6, w.rel[5], owner, tobrel);
    w.Say(7, w.rel[6], owner, sobrak);
    w.Say(8, w.rel[8], owner, tobrel);
    w.Say(9, w.rel[9], owner, tobrel);
    w.Say(10, w.rel[15], owner, tobrel);
    w.Say(11, w.rel[14], owner, tobrel);
    w.Say(12, w.rel[17], owner, sobrak);
    w.Say(13, w.rel[18], owner, tobrel);
    w.Say(14, WORLD::Def(w.Face(19)), owner, tobrel);
    w.Say(15, w.rel[20], owner, tobrel);
    w.Say(16, w.rel[21], owner, tobrel);
    w.Say(17, w.rel[22], owner, sobrak);
    w.Say(18, w.rel[23], owner, sobrak);
    w.Say(19, w.rel[24], owner, sobrak);
    // The one call with generation flags. Its relation has the sentence concept as fourth member.
    w.Say(20, w.rel[28], tisek, sobrak, kFixtureSayFlags);
    w.Say(21, WORLD::Def(w.Face(30)), owner, sobrak);
    // Spoken by Tobrel to Sobrak, so the owner, who is the subject, is neither speaker nor
    // listener. In call 13 the owner is the speaker and Tobrel, the receiver, is the listener.
    w.Say(22, WORLD::Def(w.Face(29)), tobrel, sobrak);
    w.Say(23, WORLD::Def(w.Face(31)), owner, sobrak);

    if (runOut) {
        runOut->persons = {tobrel, tisek, tisek1, tisek2, sobrak};
        // Copying starts at slot 1, so the output is 0-based: relation n is found at index n - 1,
        // with a null where it could not be made.
        runOut->relations.assign(w.rel + 1, w.rel + 1 + kGenerationFixtureRelations);
        runOut->made.assign(w.made + 1, w.made + 1 + kGenerationFixtureRelations);
        // The texts are moved and not copied, since w ends with this function.
        runOut->sentences = std::move(w.said);
    }
}
