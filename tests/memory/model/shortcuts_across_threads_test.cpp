// The memory's shortcuts read from a second thread while a first one changes
// the memory, each under the memory's lock as the program takes it: the
// is-a answers a thread keeps (in a table of its own, told of the other
// thread's changes through a list they share), the concept known to have no
// child, the parent relations read through the groups of inheritance links
// of a concept's index (and the categories folded over the links it keeps
// as inheritance links), and the iterator that reads no record for override
// lists while no record has any. After each change both threads must answer
// as the plain walks along the arrays do, and the reader's answers kept
// before the change must not outlive it.
#include "graph_fixture.h"
#include "lock_thread.h"
#include "plain_walk_up.h"

#include "memory/model/memory_lock.h"
#include "memory/model/override_lists_table.h"
#include "memory/model/relation.h"
#include "memory/model/subject_index.h"
#include "platform/event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

// Categories the top class holds and its descendants take from it.
constexpr uint32_t kOwnCategories = 0x2004;
// Bound of a wait for the other thread: a check takes milliseconds.
constexpr uint32_t kStepWaitMs = 60000;

// A small family of classes, a speaker whose records of what it said (one
// link each) make its array long enough to be indexed and who has no child,
// and dog's colour, which a record of Rex's may override.
struct HOUSE : GRAPH {
    CONCEPT* thing = Make("thing", 1, kConceptFrozen | kOwnCategories);
    CONCEPT* animal = Make("animal", 2);
    CONCEPT* dog = Make("dog", 3);
    CONCEPT* cat = Make("cat", 3);
    CONCEPT* rex = Make("rex", 4);
    CONCEPT* tom = Make("tom", 4);
    CONCEPT* elder = Make("elder", 5);
    CONCEPT* person = Make("person", 2);
    CONCEPT* speaker = Make("speaker", 3);
    CONCEPT* listener = Make("listener", 5);
    CONCEPT* colour = Make("colour", 0);
    CONCEPT* brown = Make("brown", 0);
    CONCEPT* black = Make("black", 0);
    std::vector<CONCEPT*> family = {thing, animal, dog, cat, rex, tom, elder, person, speaker, listener};
    RELATION* dogIsAnimal = nullptr;
    RELATION* dogColour = nullptr;
    RELATION* rexLinks = nullptr;
    RELATION* speakerIsThing = nullptr;
    RELATION* speakerIsPerson = nullptr;
    RELATION* speakerIsPersonAgain = nullptr;
    CONCEPT* aboutAnimal = nullptr;

    HOUSE()
    {
        Parent(animal, thing);
        dogIsAnimal = Parent(dog, animal);
        Parent(cat, animal);
        Parent(rex, dog);
        Parent(tom, cat);
        speakerIsPerson = Parent(speaker, person);
        Say(40);
        dogColour = CONCEPT::CreateRelation(dog, colour, brown, nullptr, 1.0f, 0);
    }

    // Sentences said by the speaker: a record each, through a link of its own.
    void Say(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            Raw(speaker, Make(("saying" + std::to_string(all.size())).c_str(), 0), brown);
    }
};

// The differences between the shortcuts' answers and the plain walks', as
// the calling thread reads them; empty when there are none.
std::vector<std::string> Differences(HOUSE& h, const std::string& when)
{
    std::vector<std::string> out;
    const auto differ = [&](const std::string& what) { out.push_back(when + ": " + what); };
    for (CONCEPT* child : h.family) {
        for (CONCEPT* parent : h.family) {
            const std::string pair = NameOf(child) + " is-a " + NameOf(parent);
            const PLAIN_ANSWER plain = PlainWalkUp(child, parent);
            const IS_A_SHORTCUT shortcut = IsAShortcut(child, parent);
            const int32_t expected = shortcut == IS_A_OPEN ? plain.strength != 0.0f : shortcut == IS_A_YES;
            // The second answer may be the one the first kept.
            for (int pass = 0; pass < 2; ++pass)
                if (CONCEPT::IsA(child, parent) != expected)
                    differ(pair + (pass ? " (asked again)" : ""));
            if (shortcut == IS_A_YES || child->level < parent->level)
                continue;
            CONCEPT::IS_A_STRENGTH strength;
            CONCEPT::IsAWithStrength(child, &strength, parent);
            if (strength.strength != plain.strength || (plain.strength != 0.0f && strength.entry != plain.first))
                differ(pair + ": its strength or the relation it leaves by");
        }
    }
    for (CONCEPT* c : h.all) {
        std::vector<COMPLETE_RELATION*> plainParents;
        bool hasChild = false;
        for (COMPLETE_RELATION* entry : c->relationEnds) {
            if (!entry)
                break;
            if (IsPlainParentEntry(c, entry))
                plainParents.push_back(entry);
            const RELATION* r = entry->relation;
            hasChild = hasChild || (r && entry->EndIndex() == 2 && r->data.S != c &&
                                    (ConceptFlagsOf(r->data.L) & kConceptInheritanceLink));
        }
        FRAME_ARRAY<COMPLETE_RELATION*> read = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(8);
        GatherPlainParentEntries(c, read);
        if (std::vector<COMPLETE_RELATION*>(read.begin(), read.end()) != plainParents)
            differ("the parent relations of " + NameOf(c));
        if (c->KnownChildless() && hasChild)
            differ(NameOf(c) + " is known to have no child but has one");
        uint32_t given = 0;
        for (COMPLETE_RELATION* entry : plainParents) {
            const CONCEPT* parent = CONCEPT::Cast(entry->relation->data.T);
            given |= parent->conceptFlags & kOwnCategories;
            if ((parent->conceptFlags & kOwnCategories) & ~c->conceptFlags)
                differ(NameOf(c) + " lacks a category of its parent " + NameOf(entry->relation->data.T));
        }
        // Only the top class holds them of its own.
        if (c != h.thing && (c->conceptFlags & kOwnCategories & ~given))
            differ(NameOf(c) + " keeps a category no parent gives it");
    }
    // What a record of Rex's overrides is hidden from a walk from Rex
    // before its first step, and dog's colour shows in the walk unless it is.
    COMPLETE_RELATION* inherited = h.dogColour->FindEndEntry(0);
    RITER walk(h.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    bool overridden = false;
    for (COMPLETE_RELATION* entry : h.rex->relationEnds) {
        if (!entry)
            break;
        for (COMPLETE_RELATION* o : entry->Overrides()) {
            overridden = overridden || o == inherited;
            if (!walk.IsHiddenFromMe(o))
                differ("a record overridden by one of rex's is not hidden from a walk "
                       "from rex");
        }
    }
    const std::vector<RELATION*> seen = WalkAll(walk);
    const bool shown = std::find(seen.begin(), seen.end(), h.dogColour) != seen.end();
    if (shown == overridden)
        differ(std::string("a walk from rex ") + (shown ? "shows" : "hides") + " dog's colour");
    return out;
}

struct CHANGE {
    const char* what;
    std::function<void(HOUSE&)> make;
};

// What the reader thread shares with the writer: each change is told by
// changed (its index in step), each check after it by checked.
struct SHARED {
    SHARED(HOUSE& h, const std::vector<CHANGE>& c) : house(h), changes(c) {}
    HOUSE& house;
    const std::vector<CHANGE>& changes;
    platform::EVENT changed{false};
    platform::EVENT checked{false};
    std::atomic<int32_t> step{-1};
    std::vector<std::string> found; // the reader's, read once it ended
};

uint32_t Reader(void* argument)
{
    SHARED& s = *static_cast<SHARED*>(argument);
    const auto check = [&](const std::string& when) {
        MEMORY_LOCK lock(&s.house.memory);
        for (std::string& d : Differences(s.house, "reader, " + when))
            s.found.push_back(std::move(d));
    };
    // Answers kept before any change.
    check("as built");
    s.checked.Set();
    for (;;) {
        if (!s.changed.Wait(kStepWaitMs)) {
            s.found.push_back("reader: no change was told");
            return 1;
        }
        const int32_t step = s.step.load();
        check(std::string("after ") + s.changes[static_cast<size_t>(step)].what);
        s.checked.Set();
        if (step + 1 == static_cast<int32_t>(s.changes.size()))
            return 0;
    }
}

TEST(ShortcutsAcrossThreads, ReaderAnswersAsThePlainWalksAfterEachChangeOfTheWriter)
{
    HOUSE h;
    {
        MEMORY_LOCK lock(&h.memory);
        ASSERT_TRUE(h.speaker->subjectIndexed && h.speaker->KnownChildless())
            << "the speaker's parents are read through its index, and its children "
               "are not looked for";
    }
    // No record of the process has override lists until the change that
    // gives Rex's colour the first: the iterators read none before it.
    EXPECT_EQ(OverrideListsInUse(), 0);
    RELATION* rexIsTom = nullptr;
    const std::vector<CHANGE> changes = {
        {"a parent added to a concept without children", [](HOUSE& h) { h.Parent(h.tom, h.person); }},
        {"a parent relation of a class removed", [](HOUSE& h) { h.memory.DeleteRelation(h.dogIsAnimal); }},
        {"the parent relation made again", [](HOUSE& h) { h.dogIsAnimal = h.Parent(h.dog, h.animal); }},
        {"its truth set below zero", [](HOUSE& h) { h.dogIsAnimal->data.SetTruth(-1.0f, 1); }},
        {"its truth set above zero again", [](HOUSE& h) { h.dogIsAnimal->data.SetTruth(1.0f, 1); }},
        {"a parent at the concept's level raises it", [&rexIsTom](HOUSE& h) { rexIsTom = h.Parent(h.rex, h.tom); }},
        {"a parent above a class raises the levels below it", [](HOUSE& h) { h.Parent(h.animal, h.elder); }},
        {"a parent relation reactivated ahead of the others",
         [&rexIsTom](HOUSE&) { COMPLETE_RELATION::Reactivate(rexIsTom->FindEndEntry(0), 1000000, 0); }},
        {"a said sentence's record reactivated in the indexed array",
         [](HOUSE& h) {
             COMPLETE_RELATION::Reactivate(h.speaker->relationEnds[h.speaker->RelationEndCount() - 1], 1000000, 0);
         }},
        {"a child under the childless speaker", [](HOUSE& h) { h.Parent(h.listener, h.speaker); }},
        {"a parent of the speaker above its child", [](HOUSE& h) { h.speakerIsThing = h.Parent(h.speaker, h.thing); }},
        {"the speaker's later parent relation reactivated ahead of the other",
         [](HOUSE& h) { COMPLETE_RELATION::Reactivate(h.speakerIsThing->FindEndEntry(0), 1000000, 0); }},
        {"more sentences said", [](HOUSE& h) { h.Say(8); }},
        {"the speaker's parent relation removed", [](HOUSE& h) { h.memory.DeleteRelation(h.speakerIsThing); }},
        {"a sentence of the speaker about an animal, through a link of its own, then the speaker's parent "
         "relation reinforced",
         [](HOUSE& h) {
             h.aboutAnimal = h.Make("sayingAboutAnimal", 0);
             h.Raw(h.speaker, h.aboutAnimal, h.animal);
             h.speakerIsPerson->Reinforce(1, 0.5f);
             EXPECT_EQ(h.speaker->conceptFlags & kOwnCategories, 0u)
                 << "the speaker has no category of an animal while no parent relation gives it one";
         }},
        {"that sentence's link made a kind of the inheritance link",
         [](HOUSE& h) {
             // Its sentence about an animal is a parent relation of the
             // speaker now, which gives it the categories of an animal.
             h.Raw(h.aboutAnimal, h.inherit, h.inherit);
         }},
        {"the speaker's parent relation reinforced",
         [](HOUSE& h) { h.speakerIsPerson->Reinforce(1, 0.5f); }},
        {"the speaker's sentence about an animal removed",
         [](HOUSE& h) {
             for (COMPLETE_RELATION* entry : h.speaker->relationEnds) {
                 if (entry && entry->EndIndex() == 0 && entry->relation->data.L == h.aboutAnimal) {
                     h.memory.DeleteRelation(entry->relation);
                     break;
                 }
             }
         }},
        {"the first override lists: the record of a relation rex links overrides "
         "dog's colour",
         [](HOUSE& h) {
             // As a loaded file may give them: a walk never returns a link
             // record, so only the iterator's first reading of rex's records
             // hides what it overrides.
             h.rexLinks = h.Raw(h.tom, h.rex, h.black);
             COMPLETE_RELATION* own = h.rexLinks->FindEndEntry(1);
             COMPLETE_RELATION* inherited = h.dogColour->FindEndEntry(0);
             *own->EditOverrideLists().overrides.Push() = inherited;
             *inherited->EditOverrideLists().overriddenBy.Push() = own;
         }},
        {"the overriding relation removed", [](HOUSE& h) { h.memory.DeleteRelation(h.rexLinks); }},
        {"a second parent relation of the speaker to its parent",
         [](HOUSE& h) { h.speakerIsPersonAgain = h.Raw(h.speaker, h.inherit, h.person); }},
        {"the first of the speaker's two relations to its parent removed",
         [](HOUSE& h) { h.memory.DeleteRelation(h.speakerIsPerson); }},
        {"the other one removed too", [](HOUSE& h) { h.memory.DeleteRelation(h.speakerIsPersonAgain); }},
    };
    SHARED shared(h, changes);
    platform::THREAD* reader = platform::CreateThread(Reader, &shared);
    ASSERT_NE(reader, nullptr);
    std::vector<std::string> found;
    bool told = shared.checked.Wait(kStepWaitMs);
    for (size_t i = 0; i < changes.size() && told; ++i) {
        {
            MEMORY_LOCK lock(&h.memory);
            changes[i].make(h);
            for (std::string& d : Differences(h, std::string("writer, after ") + changes[i].what))
                found.push_back(std::move(d));
        }
        shared.step.store(static_cast<int32_t>(i));
        shared.changed.Set();
        told = shared.checked.Wait(kStepWaitMs);
    }
    const bool ended = platform::WaitThread(reader, kStepWaitMs);
    platform::Release(reader);
    ASSERT_TRUE(told && ended) << "the reader answered every change";
    found.insert(found.end(), shared.found.begin(), shared.found.end());
    std::string all;
    for (const std::string& d : found)
        all += d + "\n";
    EXPECT_TRUE(found.empty()) << all;
}

} // namespace
