// The kept is-a answers against fresh walks, round after round, from two
// threads over two memories: each round takes one memory's lock, may change
// a parent in one of the ways the memory knows (a parent relation made,
// deleted, its truth crossing zero, its target, subject or link replaced, a
// link that becomes or stops being an inheritance link, a parent that is a
// universal parent, a concept merged into another or replaced, the memory
// loaded again from its dump, the flags repaired), then asks is-a questions
// and compares each answer with a walk that keeps nothing.
//
// The rounds: BREVANTA_KEPT_IS_A_ROUNDS, else a million (a tenth of that
// under the sanitizers, whose walks are ten to twenty times slower).
#include "../model/graph_fixture.h"

#include "memory/engine/dump_format.h"
#include "memory/engine/repair_passes.h"
#include "memory/model/memory_lock.h"
#include "platform/debug_output.h"
#include "platform/sanitizer_build.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The loads and repairs of the rounds tell each step: not read here.
void QuietSink(const char*) {}

#if defined(BREVANTA_ADDRESS_SANITIZER) || defined(BREVANTA_THREAD_SANITIZER)
constexpr int64_t kDefaultRounds = 100000;
#else
constexpr int64_t kDefaultRounds = 1000000;
#endif

int64_t Rounds()
{
    const char* text = std::getenv("BREVANTA_KEPT_IS_A_ROUNDS");
    const long long wanted = text ? std::atoll(text) : 0;
    return wanted > 0 ? wanted : kDefaultRounds;
}

// BREVANTA_KEPT_IS_A_SEED picks the threads' first seed (a failure names the
// one it ran with), BREVANTA_KEPT_IS_A_THREADS their number (one gives a run
// that a seed repeats).
uint32_t FirstSeed()
{
    const char* text = std::getenv("BREVANTA_KEPT_IS_A_SEED");
    return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 1234u;
}

int Threads()
{
    const char* text = std::getenv("BREVANTA_KEPT_IS_A_THREADS");
    const int wanted = text ? std::atoi(text) : 0;
    return wanted > 0 ? wanted : 2;
}

constexpr int kConcepts = 10;

// One memory and the concepts the rounds use, found again by name after a
// load. Read and changed under the memory's lock only.
struct WORLD {
    MEMORY memory;
    std::string prefix;
    std::string dump;
    CONCEPT* inherit = nullptr;
    CONCEPT* kindOf = nullptr; // a link that becomes an inheritance link and back
    CONCEPT* plain = nullptr;  // a link that never is one
    CONCEPT* universal = nullptr;
    std::vector<CONCEPT*> concepts;
    std::vector<std::string> dumped; // the names of the concepts the dump holds
    int made = 0;
    std::vector<std::string> recent; // the last changes made, for the failure's message

    void Note(std::string change)
    {
        if (recent.size() == 12)
            recent.erase(recent.begin());
        recent.push_back(std::move(change));
    }

    std::string Recent() const
    {
        std::string text;
        for (const std::string& change : recent)
            text += "\n  " + change;
        return text.empty() ? " none" : text;
    }

    explicit WORLD(const char* name) : prefix(name)
    {
        inherit = Make("inheriteAction", 0, kConceptInheritanceLink);
        kindOf = Make("kindOfAction", 0);
        plain = Make("plainAction", 0);
        CONCEPT* above = Make("aboveUniversal", 1);
        universal = Make("universal", 2, kConceptUniversalParent);
        CONCEPT::AddParent(universal, above, 1.0f, 0);
        for (int i = 0; i < kConcepts; ++i)
            concepts.push_back(Make(nullptr, static_cast<uint16_t>(1 + i % 4)));
        concepts.push_back(above);
        concepts.push_back(universal);
        for (CONCEPT* c : concepts)
            dumped.push_back(INTERFACEABLE::GetName(c));
        dump = DumpToText();
    }

    // A registered concept, named after its id is taken (as a loaded one is).
    CONCEPT* Make(const char* name, uint16_t level, uint32_t flags = 0)
    {
        CONCEPT* c = CONCEPT::Create(&memory);
        memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(c, &c->id, -1);
        if (name)
            c->SetName("%s", name);
        else
            c->SetName("%s%d", prefix.c_str(), made++);
        c->level = level;
        c->conceptFlags |= flags;
        return c;
    }

    std::string DumpToText()
    {
        char* data = nullptr;
        size_t size = 0;
        std::FILE* stream = open_memstream(&data, &size);
        if (!stream)
            return {};
        WriteDumpToFile(&memory, stream, GetProcessDumpConfig());
        std::fclose(stream);
        std::string text(data, size);
        std::free(data);
        return text;
    }

    // The memory as its dump gave it, the concepts found again.
    bool Reload()
    {
        memory.Clear();
        if (!ParseDumpText(&memory, dump.data(), dump.size(), GetProcessDumpConfig()))
            return false;
        inherit = memory.FindConceptByName("inheriteAction");
        kindOf = memory.FindConceptByName("kindOfAction");
        plain = memory.FindConceptByName("plainAction");
        universal = memory.FindConceptByName("universal");
        for (size_t i = 0; i < dumped.size(); ++i)
            concepts[i] = memory.FindConceptByName(dumped[i].c_str());
        for (CONCEPT* c : concepts)
            if (!c)
                return false;
        return inherit && kindOf && plain && universal;
    }

    // The relations recorded at the concepts as subjects, whatever their link.
    std::vector<RELATION*> SubjectRelations()
    {
        std::vector<RELATION*> found;
        for (CONCEPT* c : concepts)
            for (COMPLETE_RELATION* e : c->relationEnds)
                if (e && e->relation && e->EndIndex() == 0)
                    found.push_back(e->relation);
        return found;
    }
};

struct COUNTS {
    int64_t rounds = 0;
    int64_t asked = 0;
    int64_t stale = 0;
    int64_t changes[16] = {};
    std::string first;
    uint32_t seed = 0;
};

// One change of the world's graph, chosen by kind; false when it could not
// be made (the memory as a load left it).
bool Change(WORLD& w, uint32_t kind, std::mt19937& random, COUNTS& counts)
{
    auto pick = [&]() { return w.concepts[random() % w.concepts.size()]; };
    const float truths[] = {1.0f, 0.5f, 0.0f, -1.0f};
    std::vector<RELATION*> relations = w.SubjectRelations();
    RELATION* some = relations.empty() ? nullptr : relations[random() % relations.size()];
    if (kind >= 3 && kind <= 8 && !some)
        kind = 0;
    ++counts.changes[kind];
    std::string told = "change " + std::to_string(kind);
    // Told before the change: a relation may be gone after it.
    auto tell = [&](const RELATION_DATA_t& data) {
        told += " [" + NameOrNone(data.S) + " " + NameOrNone(data.L) + " " + NameOrNone(data.T) + " truth " +
                std::to_string(data.fTruth) + "]";
    };
    struct TELL {
        WORLD& w;
        std::string& told;
        ~TELL() { w.Note(told); }
    } noted{w, told};
    switch (kind) {
    case 0: {
        CONCEPT* child = pick();
        CONCEPT* parent = random() % 4 == 0 ? w.universal : pick();
        const float truth = truths[random() % 4];
        told += " " + NameOf(child) + " parent " + NameOf(parent) + " truth " + std::to_string(truth);
        CONCEPT::AddParent(child, parent, truth, 0);
        break;
    }
    case 1: {
        RELATION_DATA_t record(pick(), w.inherit, pick(), nullptr, truths[random() % 4], 0);
        tell(record);
        w.memory.NewRelation(record, 0x80);
        break;
    }
    case 2: {
        RELATION_DATA_t record(pick(), random() % 2 ? w.kindOf : w.plain, pick(), nullptr, truths[random() % 4], 0);
        tell(record);
        w.memory.NewRelation(record, 0x80);
        break;
    }
    case 3:
        tell(some->data);
        w.memory.DeleteRelation(some);
        break;
    case 4: {
        const float truth = truths[random() % 4];
        tell(some->data);
        told += " truth " + std::to_string(truth);
        some->data.SetTruthPropagated(truth);
        break;
    }
    case 5:
    case 6:
    case 7:
    case 8: {
        const int32_t end = kind == 5 ? 2 : (kind == 6 ? 0 : 1);
        CONCEPT* next = kind <= 6 ? pick() : (kind == 8 ? w.inherit : (random() % 2 ? w.plain : w.kindOf));
        tell(some->data);
        told += " end " + std::to_string(end) + " " + NameOf(next);
        some->data.SetEnd(end, next);
        break;
    }
    case 9:
        if (CONCEPT::IsA(w.kindOf, w.inherit))
            CONCEPT::RemoveParent(w.kindOf, w.inherit, nullptr);
        else
            CONCEPT::AddParent(w.kindOf, w.inherit, 1.0f, 0);
        break;
    case 10: {
        // The last two are the universal parent and its parent: they stay.
        const size_t at = random() % (w.concepts.size() - 2);
        told += " " + NameOf(w.concepts[at]) + " deleted";
        w.memory.DeleteConcept(w.concepts[at]);
        w.concepts[at] = w.Make(nullptr, static_cast<uint16_t>(1 + random() % 4));
        break;
    }
    case 11: {
        const size_t at = random() % (w.concepts.size() - 2);
        CONCEPT* into = w.concepts[random() % (w.concepts.size() - 2)];
        if (into == w.concepts[at])
            break;
        told += " " + NameOf(w.concepts[at]) + " merged into " + NameOf(into);
        into->MergeFrom(w.concepts[at]);
        w.memory.DeleteConcept(w.concepts[at]);
        w.concepts[at] = w.Make(nullptr, static_cast<uint16_t>(1 + random() % 4));
        break;
    }
    case 12:
        return w.Reload();
    case 13:
        MemoryFix::FixFlags(&w.memory);
        break;
    }
    return true;
}

// Asks a few pairs, each twice (the second answer may come from what the
// first kept), against fresh walks.
void Ask(WORLD& w, std::mt19937& random, COUNTS& counts)
{
    std::vector<CONCEPT*> all = w.concepts;
    all.push_back(w.kindOf);
    all.push_back(w.inherit);
    for (int q = 0; q < 3; ++q) {
        CONCEPT* child = all[random() % all.size()];
        CONCEPT* parent = all[random() % all.size()];
        for (int pass = 0; pass < 2; ++pass) {
            ++counts.asked;
            const int32_t kept = CONCEPT::IsA(child, parent);
            const int32_t fresh = FreshIsA(child, parent);
            if (kept != fresh && counts.stale++ == 0)
                counts.first = NameOf(child) + " is-a " + NameOf(parent) + ": " + std::to_string(kept) +
                               ", fresh " + std::to_string(fresh) + (pass ? " (asked again)" : "") +
                               ", seed " + std::to_string(counts.seed) + ", round " +
                               std::to_string(counts.rounds) + ", after" + w.Recent();
        }
    }
}

TEST(KeptIsARounds, EveryAnswerFromTwoThreadsOverTwoMemoriesIsWhatAFreshWalkGives)
{
    platform::SetDebugOutputSink(QuietSink);
    WORLD worlds[2] = {WORLD("a"), WORLD("b")};
    for (WORLD& w : worlds)
        ASSERT_FALSE(w.dump.empty());
    const int64_t rounds = Rounds();
    const int kThreads = Threads();
    const uint32_t firstSeed = FirstSeed();
    std::vector<COUNTS> counts(kThreads);
    std::atomic<bool> broken{false};
    auto run = [&](int thread) {
        COUNTS& c = counts[static_cast<size_t>(thread)];
        c.seed = firstSeed + static_cast<uint32_t>(thread);
        std::mt19937 random(c.seed);
        for (int64_t r = thread; r < rounds && !broken.load(std::memory_order_relaxed); r += kThreads) {
            ++c.rounds;
            WORLD& w = worlds[random() % 2];
            const uint32_t dice = random() % 1000;
            // Mostly questions, often a change, now and then a load or a repair.
            uint32_t kind = dice < 500 ? 99 : dice % 12;
            if (dice == 998)
                kind = 12;
            else if (dice == 999)
                kind = 13;
            if (kind == 13) {
                // The repair turns the process's pruning switch off while it
                // runs: no walk of the other memory may run meanwhile.
                MEMORY_LOCK first(&worlds[0].memory);
                MEMORY_LOCK second(&worlds[1].memory);
                Change(w, kind, random, c);
                Ask(w, random, c);
                continue;
            }
            MEMORY_LOCK lock(&w.memory);
            if (kind != 99 && !Change(w, kind, random, c)) {
                ADD_FAILURE() << "the memory " << w.prefix << " could not be loaded again";
                broken.store(true);
                break;
            }
            Ask(w, random, c);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(run, t);
    for (std::thread& t : threads)
        t.join();
    int64_t total = 0, asked = 0, stale = 0;
    int64_t changes[16] = {};
    platform::SetDebugOutputSink(nullptr);
    for (const COUNTS& c : counts) {
        total += c.rounds;
        asked += c.asked;
        stale += c.stale;
        for (int k = 0; k < 16; ++k)
            changes[k] += c.changes[k];
        if (c.stale)
            ADD_FAILURE() << "first stale answer: " << c.first;
    }
    EXPECT_EQ(total, rounds);
    EXPECT_EQ(stale, 0) << "of " << asked << " answers";
    for (int k = 0; k <= 13; ++k)
        EXPECT_GT(changes[k], 0) << "change " << k << " never made";
    std::printf("kept is-a rounds: %lld rounds, %lld answers, %lld stale\n", static_cast<long long>(total),
                static_cast<long long>(asked), static_cast<long long>(stale));
}

} // namespace
