// Benchmarks of the notes file: loading and merging a downloaded file of
// 1,000 notes with three mini notes each into a panel that holds an older
// version of every note (target: 50 ms), and writing those notes (target:
// 20 ms), both the text alone and the whole file through its temporary file.
#include "core/crc32.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory_ui/todo_panel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

constexpr int32_t kNotes = 1000;
constexpr int32_t kMinisPerNote = 3;

// Both texts come from one panel that lives only in the constructor: it is filled, written to
// older, has its times moved on, and is written again to newer. Ids and contents are the same in
// both, so a merge meets each note's own earlier version.
struct NOTES_FIXTURE {
    MEMORY memory;
    CONCEPT* users[3] = {};
    // mkdtemp replaces the six X's in place, so this must be a writable array and not a pointer to
    // a literal.
    char folder[48] = "/tmp/brevanta_notes_bench_XXXXXX";
    std::string older;
    std::string newer;

    NOTES_FIXTURE()
    {
        memory.CreateConcept(nullptr, "person", 0, 1.0f);
        const char* names[3] = {"Alice", "Bob", "Carol"};
        for (int32_t i = 0; i < 3; ++i)
            users[i] = CONCEPT::GetInterface(CreateUserElement(&memory, names[i], 0x1000 + i));
        if (!mkdtemp(folder))
            folder[0] = 0;
        TODO_PANEL panel(&memory);
        Fill(&panel, 1000);
        TODO_PANEL::FormatNotes(&panel, &older);
        // Note n goes from time 1000 + n to 1500 + n, so it is newer than its own older copy.
        for (int32_t i = 0; i < panel.NoteCount(); ++i)
            panel.NoteAt(i)->lastModification += 500;
        TODO_PANEL::FormatNotes(&panel, &newer);
    }
    ~NOTES_FIXTURE()
    {
        // The name is empty when mkdtemp failed, and then there is no folder to remove.
        if (folder[0])
            std::system((std::string("rm -rf '") + folder + "'").c_str());
    }

    // kNotes notes with titles, descriptions of a few lines, three mini
    // notes, a parent for one note in four, and texts that need escaping.
    void Fill(TODO_PANEL* panel, int32_t time)
    {
        for (int32_t n = 0; n < kNotes; ++n) {
            NOTE* note = NOTE::Create(panel);
            // Fixed ids, 100000 to 100999, identify the notes across the two texts.
            note->id = 100000 + n;
            note->type = n % kNoteTypeCount;
            std::snprintf(note->title, sizeof note->title, "Note %d: the \"%s\" case", n, n % 2 ? "odd" : "even");
            std::snprintf(note->description, sizeof note->description,
                          "Steps to reproduce:\n1. open the memory %d\n2. look at C:\\Res\\Notes.dat\n"
                          "Expected: nothing lost; seen: %d relations.",
                          n, n * 7);
            note->creationTime = time + n;
            note->lastModification = time + n;
            note->creator = users[n % 3];
            // One step ahead of the creator, so the two always differ: note 2 is created by
            // users[2] and assigned to users[0].
            note->assignee = users[(n + 1) % 3];
            for (int32_t m = 0; m < kMinisPerNote; ++m) {
                char text[96];
                std::snprintf(text, sizeof text, "remark %d on note %d, \"quoted\"", m, n);
                // The mini note keeps a pointer, and text ends with each pass of the loop, so it
                // gets a heap copy with room for the final zero.
                char* copy = new char[std::strlen(text) + 1];
                std::strcpy(copy, text);
                *note->minis.Push() = MINI_NOTE_t{copy, users[m]};
            }
            // Notes 3, 7, 11 and so on take the note just before them as parent, 250 links in all;
            // the first case is n = 3, so n - 1 is never negative.
            if (n % 4 == 3)
                NOTE::AddParent(note, panel->NoteAt(n - 1));
        }
    }
};

NOTES_FIXTURE& Fixture()
{
    // Built at the first call, which each benchmark makes before its timed loop, then shared; the
    // folder goes when the process exits normally.
    static NOTES_FIXTURE fixture;
    return fixture;
}

void BM_LoadAndMergeNotes(benchmark::State& state)
{
    NOTES_FIXTURE& f = Fixture();
    for (auto _ : state) {
        // Merging changes the panel, so each iteration starts again, untimed, from a new one
        // holding the older notes; a reused panel would already hold the newer ones.
        state.PauseTiming();
        auto panel = std::make_unique<TODO_PANEL>(&f.memory);
        TODO_PANEL::LoadNotesText(panel.get(), f.older.data(), f.older.size(), false);
        state.ResumeTiming();
        // Every note of the download is newer: each is replaced, its mini
        // notes compared, its parents linked again.
        const bool read = TODO_PANEL::LoadNotesText(panel.get(), f.newer.data(), f.newer.size(), true);
        benchmark::DoNotOptimize(read);
        state.PauseTiming();
        // Notes that failed to pair up would be added beside the old ones and push the count above
        // 1,000.
        if (!read || panel->NoteCount() != kNotes)
            state.SkipWithError("the merge lost notes");
        panel.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(f.newer.size());
}
BENCHMARK(BM_LoadAndMergeNotes)->Unit(benchmark::kMillisecond);

// The same parsing into an empty panel, with no merge: set against the merge benchmark, it shows
// what the merging adds.
void BM_FirstLoadOfNotes(benchmark::State& state)
{
    NOTES_FIXTURE& f = Fixture();
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<TODO_PANEL>(&f.memory);
        state.ResumeTiming();
        benchmark::DoNotOptimize(TODO_PANEL::LoadNotesText(panel.get(), f.older.data(), f.older.size(), false));
        state.PauseTiming();
        panel.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstLoadOfNotes)->Unit(benchmark::kMillisecond);

// The panel is loaded once, before the loop, so only the writing is timed; toFile picks the whole
// save or the formatting alone.
void BM_WriteNotes(benchmark::State& state, bool toFile)
{
    NOTES_FIXTURE& f = Fixture();
    TODO_PANEL panel(&f.memory);
    TODO_PANEL::LoadNotesText(&panel, f.newer.data(), f.newer.size(), false);
    const std::string path = std::string(f.folder) + "/Notes.dat";
    std::string text;
    for (auto _ : state) {
        if (toFile) {
            if (!TODO_PANEL::SaveNotes(&panel, path.c_str()))
                state.SkipWithError("the notes file was not written");
        } else {
            TODO_PANEL::FormatNotes(&panel, &text);
            benchmark::DoNotOptimize(text.data());
        }
    }
}
// The second argument names the row, and the last one is passed on as toFile.
BENCHMARK_CAPTURE(BM_WriteNotes, text, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteNotes, file, true)->Unit(benchmark::kMillisecond);

} // namespace
