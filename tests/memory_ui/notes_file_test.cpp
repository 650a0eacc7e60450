// The notes file: its exact layout, texts that read back unchanged, the
// merge after a download, the settings file and its pins, and note ids.
#include "core/crc32.h"
#include "core/log.h"
#include "core/temp_file.h"
#include "notes_fixture.h"

#include <cstdio>
#include <fstream>
#include <functional>

namespace {

using NotesFile = NOTES_TEST;

// Each text goes through the writer and then the reader, as title, description and mini note
// alike, because each of the three has to be escaped when written.
TEST_F(NotesFile, TextsWithQuotesAndBackslashesReadBackUnchanged)
{
    const struct {
        const char* text;
    } cases[] = {
        {"plain"},
        {"a \"quoted\" word"},
        {"back\\slash and \\\" both"},
        {"ends with a backslash\\"},
        {"two\nlines\tand a tab"},
        // A text shaped to close the note and open another one.
        {"x\",\n\t\t},\n\t\t{\n\t\t\t\"id\":123,\n\t\t\t\"title\":\"injected"},
        {"caf\xE9 d\xE9j\xE0"},
    };
    // Every case has its own source and target panel, so notes of one text cannot be counted for
    // the next.
    for (const auto& c : cases) {
        TODO_PANEL source(memory.get());
        NOTE* note = AddNote(&source, 42, c.text);
        std::snprintf(note->description, sizeof note->description, "%s", c.text);
        // Push returns the new slot, which is filled through its pointer. The text buffer is
        // allocated with one byte more than the length for the closing zero, and the test does not
        // delete it.
        note->minis.Push()[0] = MINI_NOTE_t{new char[std::strlen(c.text) + 1], bob};
        std::strcpy(note->minis[0].text, c.text);

        TODO_PANEL target(memory.get());
        ASSERT_TRUE(Load(&target, Text(&source), false)) << c.text;
        // The count matters for the text shaped like the end of a note: if its quotes were not
        // escaped, the reader would meet a second note with id 123.
        ASSERT_EQ(target.NoteCount(), 1) << c.text;
        const NOTE* read = target.NoteAt(0);
        EXPECT_STREQ(read->title, c.text);
        EXPECT_STREQ(read->description, c.text);
        ASSERT_EQ(read->minis.count, 1) << c.text;
        EXPECT_STREQ(read->minis[0].text, c.text);
        EXPECT_EQ(read->minis[0].creator, bob) << c.text;
    }
}

TEST_F(NotesFile, LayoutIsExact)
{
    // The last argument is the time of the last change. The creation time starts out the same,
    // which is why the expected text has 2000 twice for this note.
    NOTE* parent = AddNote(panel, 7, "Parent", 2000);
    NOTE* note = AddNote(panel, -5, "A \"bug\"", 3000);
    note->type = kNoteBug;
    // The three times of this note differ from each other, so a time written under the wrong name
    // would show in the text.
    note->creationTime = 1500;
    note->closingTime = 2500;
    std::snprintf(note->description, sizeof note->description, "line 1\nline \\2");
    note->assignee = bob;
    note->creator = alice;
    const char* mini = "see \"here\"";
    *note->minis.Push() = MINI_NOTE_t{new char[std::strlen(mini) + 1], alice};
    std::strcpy(note->minis[0].text, mini);
    // The child comes first and the parent second. The parent is also the earlier note of the
    // file, though the loader can resolve ids in any case by their number.
    NOTE::AddParent(note, parent);
    AddNote(panel, 9, ""); // untitled: not written
    parent->type = kNoteFeature;

    char expected[2048];
    // A closing time, minis, parents, an assignee or a creator is written when the note has one,
    // so the parent lacks those lines, while an empty description still gets its line. People are
    // written as the CRC-32 of their name, read as a signed number. The commas before closing
    // brackets belong to the format and the loader accepts them.
    std::snprintf(expected, sizeof expected,
                  "{\n\t\"Notes\":[\n"
                  "\t\t{\n\t\t\t\"type\":2,\n\t\t\t\"title\":\"Parent\",\n\t\t\t\"description\":\"\",\n"
                  "\t\t\t\"creationtime\":2000,\n\t\t\t\"lastmodif\":2000,\n\t\t\t\"id\":7,\n\t\t},\n"
                  "\t\t{\n\t\t\t\"type\":0,\n\t\t\t\"title\":\"A \\\"bug\\\"\",\n"
                  "\t\t\t\"description\":\"line 1\nline \\\\2\",\n\t\t\t\"creationtime\":1500,\n"
                  "\t\t\t\"cloturationtime\":2500,\n"
                  "\t\t\t\"minis\":[\n\t\t\t\t{,\n\t\t\t\t\"sz\":\"see \\\"here\\\"\",\n\t\t\t\t\"creator\":%d,\n"
                  "\t\t\t\t},\n\t\t\t],\n"
                  "\t\t\t\"parents\":[\n\t\t\t\t7,\n\t\t\t],\n"
                  "\t\t\t\"lastmodif\":3000,\n\t\t\t\"id\":-5,\n\t\t\t\"assign\":%d,\n\t\t\t\"creator\":%d,\n"
                  "\t\t},\n\t]\n}\n",
                  static_cast<int32_t>(Crc32("Alice")), static_cast<int32_t>(Crc32("Bob")),
                  static_cast<int32_t>(Crc32("Alice")));
    EXPECT_EQ(Text(panel), expected);

    // Written to its file whole, through a temporary file.
    ASSERT_TRUE(TODO_PANEL::SaveNotes(panel, panel->notesPath));
    // The file must hold the same bytes as the text built in memory, so saving adds or converts
    // nothing, line ends included.
    EXPECT_EQ(FileBytes(panel->notesPath), expected);
    // An untitled note is not brought back by the next load.
    TODO_PANEL target(memory.get());
    ASSERT_TRUE(TODO_PANEL::LoadNotes(&target, panel->notesPath, false));
    // Of the three notes in the panel, the untitled one was not written, so two come back.
    EXPECT_EQ(target.NoteCount(), 2);
    EXPECT_EQ(TODO_PANEL::FindNoteById(&target, 9), nullptr);
    NOTE* read = TODO_PANEL::FindNoteById(&target, -5);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->parents.count, 1);
    EXPECT_EQ(read->parents[0]->id, 7);
    NOTE* readParent = TODO_PANEL::FindNoteById(&target, 7);
    // The file stores parent ids alone. The opposite link, from the parent to its dependency, is
    // rebuilt by the loader.
    EXPECT_EQ(readParent->dependencies[0], read);
    // A note assigned to nobody is assigned to anybody once loaded.
    EXPECT_EQ(readParent->assignee, person);
    // The expected text has no assign line for this note. Taking away the assignee the loader
    // filled in makes the second writing equal to the first, byte for byte.
    readParent->assignee = nullptr;
    EXPECT_EQ(Text(&target), expected);
}

TEST_F(NotesFile, AFileThatDoesNotParseChangesNothing)
{
    AddNote(panel, 1, "kept");
    panel->lastReloadTime = 5000; // the note is older: a merge would delete it
    // The four kinds of bad input: nothing at all, a file cut in the middle of a note, valid
    // brackets with a list at the top in place of an object, and plain words.
    const char* bad[] = {"", "{\"Notes\":[{\"id\":2,", "[1,2]", "not json"};
    // Each is loaded as a merge, the mode in which notes missing from the file can be deleted. A
    // file cut short must not count as a list without the kept note.
    for (const char* text : bad) {
        EXPECT_FALSE(Load(panel, text, true)) << text;
        EXPECT_EQ(panel->NoteCount(), 1) << text;
    }
    EXPECT_FALSE(TODO_PANEL::LoadNotes(panel, folder.File("missing.dat").c_str(), true));
    EXPECT_EQ(panel->NoteCount(), 1);
}

// One note as the notes file writes it.
std::string NoteObject(int32_t id, const char* title, int32_t lastModification, const std::string& more = "")
{
    // Longer text would be cut at 511 characters and leave a broken object, so what a case passes
    // in more has to stay short.
    char text[512];
    // more is a piece of the object as it stands, with its own names and quotes, and the title is
    // not escaped. Without it the object ends in a comma before the brace, which the loader
    // accepts. The comma after the brace lets objects be joined by simple addition.
    std::snprintf(text, sizeof text, "{\"id\":%d,\"title\":\"%s\",\"lastmodif\":%d,%s},", id, title,
                  lastModification, more.c_str());
    return text;
}

std::string File(const std::string& objects)
{
    // An empty argument gives a valid file with no notes, which is how the deletion cases are
    // made.
    return "{\"Notes\":[" + objects + "]}";
}

TEST_F(NotesFile, NumbersNoIntegerHoldsReadAsNotGiven)
{
    // Numbers given as texts, past any integer's range or not numbers at all,
    // as a hand-edited file may hold.
    ASSERT_TRUE(Load(panel, File(NoteObject(21, "far", 1000, "\"creationtime\":\"-1e999\",\"type\":\"1e999\","
                                                            "\"cloturationtime\":\"nan\"")),
                     false));
    // A value that cannot be used does not reject the note: it is loaded, and the bad fields are
    // treated as if they were absent.
    ASSERT_EQ(panel->NoteCount(), 1);
    const NOTE* note = panel->NoteAt(0);
    EXPECT_EQ(note->type, 0);
    // The value -1e999 leaves no creation time, so the time of the last change, 1000, takes its
    // place.
    EXPECT_EQ(note->creationTime, 1000) << "a note without a creation time was created when last changed";
    EXPECT_EQ(note->closingTime, 0);

    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // before ReadSettings opens it.
    std::ofstream(panel->settingsPath, std::ios::binary) << "{\"bMine\":\"1e999\",\"LastT\":\"-1e999\",\"pins\":[\"nan\",5,],}";
    TODO_PANEL::ReadSettings(panel);
    EXPECT_EQ(panel->bMine, 0);
    EXPECT_EQ(panel->lastT, 0);
    // The pin that is not a number keeps its place in the list, so 5 remains the second one.
    ASSERT_EQ(panel->pinIds.count, 2);
    EXPECT_EQ(panel->pinIds[1], 5);
}

TEST_F(NotesFile, MergeCases)
{
    // Each case prepares a panel, merges one file text into it and checks the outcome. The first
    // names the panel before the merge and the last the same panel after it.
    const struct {
        const char* name;
        std::function<void(NOTES_TEST*, TODO_PANEL*)> setUp;
        std::function<std::string()> file;
        std::function<void(TODO_PANEL*)> check;
    } cases[] = {
        {"equal lastmodif leaves the local note",
         [](NOTES_TEST* t, TODO_PANEL* p) { t->AddNote(p, 1, "local", 1000); },
         [] { return File(NoteObject(1, "theirs", 1000)); },
         [](TODO_PANEL* p) { EXPECT_STREQ(TODO_PANEL::FindNoteById(p, 1)->title, "local"); }},
        {"a later lastmodif replaces the note, minis added once",
         [](NOTES_TEST* t, TODO_PANEL* p) {
             // The local note has one mini note already, which the file repeats, so the merge has
             // to recognise it by its contents.
             NOTE* n = t->AddNote(p, 1, "local", 1000);
             *n->minis.Push() = MINI_NOTE_t{new char[4], t->bob};
             std::strcpy(n->minis[0].text, "old");
         },
         [] {
             // This lambda captures nothing and has no fixture to ask, so it works out the number
             // by which the file names Bob.
             const int32_t bob = static_cast<int32_t>(Crc32("Bob"));
             // The file lists the mini notes old, new and new. The first is there already and the
             // third repeats the second, so one is added and the note ends with two.
             return File(NoteObject(1, "theirs", 2000,
                                    "\"type\":3,\"description\":\"d\",\"creationtime\":900,\"assign\":" +
                                        std::to_string(bob) + ",\"minis\":[{\"sz\":\"old\",\"creator\":" +
                                        std::to_string(bob) + "},{\"sz\":\"new\",\"creator\":" +
                                        std::to_string(bob) + "},{\"sz\":\"new\",\"creator\":" +
                                        std::to_string(bob) + "}]"));
         },
         [](TODO_PANEL* p) {
             NOTE* n = TODO_PANEL::FindNoteById(p, 1);
             EXPECT_STREQ(n->title, "theirs");
             EXPECT_STREQ(n->description, "d");
             EXPECT_EQ(n->type, 3);
             EXPECT_EQ(n->creationTime, 900);
             EXPECT_EQ(n->lastModification, 2000);
             EXPECT_STREQ(INTERFACEABLE::GetName(n->assignee), "Bob");
             // Fatal, because the next line reads the second mini note.
             ASSERT_EQ(n->minis.count, 2);
             EXPECT_STREQ(n->minis[1].text, "new");
         }},
        {"a note missing from the file is deleted",
         [](NOTES_TEST* t, TODO_PANEL* p) {
             t->AddNote(p, 1, "gone", 1000);
             // The note was last changed at 1000, before the reload at 1500. It was therefore
             // known to the other side then, and its absence now means it was deleted there.
             p->lastReloadTime = 1500;
         },
         [] { return File(""); },
         [](TODO_PANEL* p) {
             EXPECT_EQ(p->NoteCount(), 0);
             // The id is remembered, so a later file that still contains the note does not bring
             // it back.
             EXPECT_EQ(p->lastDeletedId, 1);
             EXPECT_TRUE(p->flags.load() & kTodoChanged);
         }},
        {"a missing note changed since the last reload stays and goes up again",
         [](NOTES_TEST* t, TODO_PANEL* p) {
             t->AddNote(p, 1, "mine", 1500);
             // The time of the change equals that of the reload. The note stays, so deletion needs
             // a change strictly earlier than the reload.
             p->lastReloadTime = 1500;
         },
         [] { return File(""); },
         [](TODO_PANEL* p) {
             EXPECT_EQ(p->NoteCount(), 1);
             EXPECT_TRUE(p->flags.load() & kTodoChanged);
         }},
        {"the last deleted id is not brought back",
         [](NOTES_TEST*, TODO_PANEL* p) { p->lastDeletedId = 4; },
         [] { return File(NoteObject(4, "deleted here", 9000) + NoteObject(5, "new", 100)); },
         [](TODO_PANEL* p) {
             // The file's version is far newer, at 9000, and is still refused: the remembered id
             // counts for more than the time.
             EXPECT_EQ(TODO_PANEL::FindNoteById(p, 4), nullptr);
             EXPECT_NE(TODO_PANEL::FindNoteById(p, 5), nullptr);
         }},
        {"parent ids: unknown dropped, twice linked once, never itself",
         [](NOTES_TEST*, TODO_PANEL*) {},
         [] {
             // Of the parents 1, 1, 77 and 2, the first is linked, the second is a repeat, 77
             // names no note and 2 is the child itself. One link remains.
             return File(NoteObject(1, "root", 100) +
                         NoteObject(2, "child", 100, "\"parents\":[1,1,77,2]"));
         },
         [](TODO_PANEL* p) {
             NOTE* child = TODO_PANEL::FindNoteById(p, 2);
             ASSERT_EQ(child->parents.count, 1);
             EXPECT_EQ(child->parents[0]->id, 1);
             // The link from the parent's side must also exist once. A repeated entry here would
             // leave one behind when the link is removed.
             EXPECT_EQ(TODO_PANEL::FindNoteById(p, 1)->dependencies.count, 1);
         }},
        {"a file cannot remove a parent link",
         [](NOTES_TEST* t, TODO_PANEL* p) {
             // The file has a newer version of the child, 200 against 100, without any parents.
             // The other fields are replaced, but the link made here stays.
             NOTE::AddParent(t->AddNote(p, 2, "child", 100), t->AddNote(p, 1, "root", 100));
         },
         [] { return File(NoteObject(1, "root", 100) + NoteObject(2, "child", 200)); },
         [](TODO_PANEL* p) { EXPECT_EQ(TODO_PANEL::FindNoteById(p, 2)->parents.count, 1); }},
        {"a closing time later than lastmodif is lowered",
         [](NOTES_TEST*, TODO_PANEL*) {},
         [] { return File(NoteObject(1, "n", 100, "\"cloturationtime\":900")); },
         [](TODO_PANEL* p) { EXPECT_EQ(TODO_PANEL::FindNoteById(p, 1)->closingTime, 100); }},
        {"a later version without a closing time reopens the note",
         [](NOTES_TEST* t, TODO_PANEL* p) { t->AddNote(p, 1, "n", 100)->closingTime = 100; },
         [] { return File(NoteObject(1, "n", 200)); },
         [](TODO_PANEL* p) { EXPECT_EQ(TODO_PANEL::FindNoteById(p, 1)->closingTime, 0); }},
        {"creation time 0 becomes lastmodif",
         [](NOTES_TEST*, TODO_PANEL*) {},
         [] { return File(NoteObject(1, "n", 321, "\"creationtime\":0")); },
         [](TODO_PANEL* p) { EXPECT_EQ(TODO_PANEL::FindNoteById(p, 1)->creationTime, 321); }},
        {"a closed note with an open dependency reopens; nobody's note goes to person",
         [](NOTES_TEST*, TODO_PANEL*) {},
         [] {
             // The parent is closed at 50 in the file while its child has no closing time. A note
             // cannot stay closed with open work under it, so the load sets its closing time to 0.
             return File(NoteObject(1, "parent", 100, "\"cloturationtime\":50") +
                         NoteObject(2, "open child", 100, "\"parents\":[1]"));
         },
         [](TODO_PANEL* p) {
             EXPECT_EQ(TODO_PANEL::FindNoteById(p, 1)->closingTime, 0);
             EXPECT_STREQ(INTERFACEABLE::GetName(TODO_PANEL::FindNoteById(p, 2)->assignee), "person");
         }},
        {"an object without id is skipped, an unknown creator is none",
         [](NOTES_TEST*, TODO_PANEL*) {},
         [] { return File("{\"title\":\"no id\"}," + NoteObject(3, "n", 1, "\"creator\":12345")); },
         [](TODO_PANEL* p) {
             // Just the object with id 3 is loaded. The one before it has a title but nothing to
             // identify it by, and skipping it does not stop the rest.
             EXPECT_EQ(p->NoteCount(), 1);
             EXPECT_EQ(TODO_PANEL::FindNoteById(p, 3)->creator, nullptr);
         }},
        {"a newer local note than the file's goes up again",
         [](NOTES_TEST* t, TODO_PANEL* p) { t->AddNote(p, 1, "newer here", 5000); },
         [] { return File(NoteObject(1, "older there", 4000)); },
         [](TODO_PANEL* p) {
             // The local change at 5000 is later than the file's 4000, so the local title wins,
             // and the changed flag marks the panel as having something to send.
             EXPECT_STREQ(TODO_PANEL::FindNoteById(p, 1)->title, "newer here");
             EXPECT_TRUE(p->flags.load() & kTodoChanged);
         }},
    };
    for (const auto& c : cases) {
        // A new panel for each case, so the last deleted id and the reload time set by one case do
        // not reach another.
        TODO_PANEL target(memory.get());
        Redirect(&target, "merge");
        target.flags.store(0);
        c.setUp(this, &target);
        ASSERT_TRUE(Load(&target, c.file(), true)) << c.name;
        // The checks do not name their case, so the trace adds its name to their failure messages.
        SCOPED_TRACE(c.name);
        c.check(&target);
    }
}

TEST_F(NotesFile, ANewNoteForAUserSinceTheLastLoadIsAnnounced)
{
    // A note is new when it was created after lastT. With 500, the notes created at 600 are new
    // and the one created at 400 is not.
    panel->lastT = 500;
    const std::string me = std::to_string(static_cast<int32_t>(Crc32("Alice")));
    const std::string bob = std::to_string(static_cast<int32_t>(Crc32("Bob")));
    // The toasts are not part of the panel, so those left from before have to go for the count
    // below to mean this load.
    ClearToasts();
    ASSERT_TRUE(Load(panel,
                     File(NoteObject(1, "for me", 600, "\"creationtime\":600,\"assign\":" + me) +
                          NoteObject(2, "old", 400, "\"creationtime\":400,\"assign\":" + me) +
                          NoteObject(3, "for Bob", 600, "\"creationtime\":600,\"assign\":" + bob)),
                     false));
    // One toast of three notes: the second is too old, and the third is new but assigned to Bob.
    ASSERT_EQ(ToastCount(), 1);
    TOAST_t toast;
    ASSERT_TRUE(GetToast(0, &toast));
    EXPECT_EQ(toast.note, TODO_PANEL::FindNoteById(panel, 1));
    EXPECT_FLOAT_EQ(toast.remaining, 10.0f);
    // The load moves lastT up to the current time of the test, so the next load does not announce
    // the same note again.
    EXPECT_EQ(panel->lastT, g_notesTestNow);
    // The toast forgets a note that goes.
    TODO_PANEL::DeleteNote(panel, TODO_PANEL::FindNoteById(panel, 1));
    // The toast itself is still there after the deletion. Its pointer has to be cleared, because
    // the note it pointed to is gone and a later draw would read it.
    ASSERT_TRUE(GetToast(0, &toast));
    EXPECT_EQ(toast.note, nullptr);
}

TEST_F(NotesFile, SettingsLinesAndPinsSurviveAMerge)
{
    NOTE* a = AddNote(panel, 11, "a");
    AddNote(panel, 12, "b");
    NOTE* c = AddNote(panel, 13, "c");
    // The settings are given values before the first Pin, because Pin writes the settings file and
    // these values go into it.
    panel->bMine = 1;
    panel->bOnlyWithoutParents = 1;
    panel->lastT = 1234;
    // The later note is pinned first, so the order of pinning, 13 then 11, can be told from the
    // order of ids and of notes.
    TODO_PANEL::Pin(panel, c);
    TODO_PANEL::Pin(panel, a);
    // No save is called here, so the contents show that Pin has written the file itself. The order
    // of the lines is fixed, as in the notes file.
    EXPECT_EQ(FileBytes(panel->settingsPath),
              "{\n\t\"bMine\":1,\n\t\"bDemo\":0,\n\t\"bOnlyWithoutParents\":1,\n\t\"LastT\":1234,\n"
              "\t\"pins\":[13,11,],\n}\n");
    // A merged download keeps the pins of the notes it keeps.
    const std::string file = File(NoteObject(11, "a", 1000) + NoteObject(13, "c", 1000));
    ASSERT_TRUE(Load(panel, file, true));
    // The pins must still point to notes after the merge, and in the same order as before.
    ASSERT_EQ(panel->pins.count, 2);
    EXPECT_EQ(panel->pins[0]->id, 13);
    EXPECT_EQ(panel->pins[1]->id, 11);

    // Read back by a new panel: pins are ids until the first load, and an id
    // that names no note is dropped there.
    TODO_PANEL other(memory.get());
    Redirect(&other);
    TODO_PANEL::ReadSettings(&other);
    EXPECT_EQ(other.bMine, 1);
    EXPECT_EQ(other.bDemo, 0);
    EXPECT_EQ(other.bOnlyWithoutParents, 1);
    // No note is loaded yet, so the two pins cannot be pointers and wait as plain ids.
    ASSERT_EQ(other.pinIds.count, 2);
    ASSERT_TRUE(Load(&other, File(NoteObject(13, "c", 1000)), false));
    // The file has note 13 but not 11, so one of the two waiting ids turns into a pin.
    ASSERT_EQ(other.pins.count, 1);
    EXPECT_EQ(other.pins[0]->id, 13);
    EXPECT_TRUE(other.pins[0]->pinned);
    // The waiting ids are used up by the load. If they stayed, a later load could pin a note the
    // user has since unpinned.
    EXPECT_EQ(other.pinIds.count, 0);
    // Without pins there is no "pins" line.
    TODO_PANEL::Unpin(&other, 0);
    // Unpin takes the position in the pin list, not an id, and writes the settings file as Pin
    // does.
    EXPECT_EQ(FileBytes(other.settingsPath).find("pins"), std::string::npos);
}

TEST_F(NotesFile, NewIdsDifferFromEveryNoteAndTheLastDeleted)
{
    const int32_t now = 1700000000;
    const int32_t first = TODO_PANEL::NewNoteId(panel, now);
    // A new id is built from the time and the checksum of the title, so with an empty title the
    // time alone is left.
    EXPECT_EQ(first, now); // the CRC-32 of the empty title is 0
    AddNote(panel, first, "one");
    // The same second would give the same id, which the note just added already has, so another
    // must be found.
    const int32_t second = TODO_PANEL::NewNoteId(panel, now);
    EXPECT_NE(second, first);
    // The id of a deleted note is reserved as well: a new note that got it would be taken for the
    // deleted one and refused by a merge.
    panel->lastDeletedId = second;
    const int32_t third = TODO_PANEL::NewNoteId(panel, now);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
}

TEST_F(NotesFile, DeletingANoteUnlinksItEverywhere)
{
    // The three notes form a chain, with child between root and other, so the deleted note has a
    // link in both directions as well as a pin.
    NOTE* root = AddNote(panel, 1, "root");
    NOTE* child = AddNote(panel, 2, "child");
    NOTE* other = AddNote(panel, 3, "other");
    NOTE::AddParent(child, root);
    NOTE::AddParent(other, child);
    TODO_PANEL::Pin(panel, child);
    // The flags are cleared after the links and the pin are made, so the changed flag checked
    // below comes from the deletion.
    panel->flags.store(0);
    TODO_PANEL::DeleteNote(panel, child);
    // Deleting a note does not delete what depends on it: root and other remain, and other is not
    // hung under root in its place but ends with no parent.
    EXPECT_EQ(panel->NoteCount(), 2);
    EXPECT_EQ(root->dependencies.count, 0);
    EXPECT_EQ(other->parents.count, 0);
    EXPECT_EQ(panel->pins.count, 0);
    EXPECT_EQ(panel->lastDeletedId, 2);
    EXPECT_TRUE(panel->flags.load() & kTodoChanged);
    // Slots follow the table.
    for (int32_t i = 0; i < panel->NoteCount(); ++i)
        EXPECT_EQ(panel->NoteAt(i)->slot, i);
}

} // namespace

namespace {

std::string g_notesLog;

// Appends rather than replaces, because one load may log in several calls and the file name can be
// in any of them.
void KeepNotesLog(const char* text)
{
    g_notesLog += text;
}

} // namespace

// A notes or settings file that is there but damaged is not used, and says
// so by name; a missing one says nothing.
TEST_F(NotesFile, ADamagedFileIsLoggedByName)
{
    const std::string notesPath = folder.File("damaged.dat");
    struct {
        const char* name;
        // The same text is written to both files, so one case tests the notes reader and the
        // settings reader together.
        const char* text; // null: no file
        bool logged;
    } cases[] = {
        {"cut", "{\"Notes\":[{\"id\":2,", true},
        {"a list", "[1,2]", true},
        {"empty", "", true},
        {"missing", nullptr, false},
    };
    for (const auto& c : cases) {
        // The files of the previous case are removed first. Otherwise the last case, which writes
        // none, would find the old ones and log them.
        std::remove(notesPath.c_str());
        std::remove(panel->settingsPath);
        if (c.text) {
            std::ofstream(notesPath, std::ios::binary) << c.text;
            std::ofstream(panel->settingsPath, std::ios::binary) << c.text;
        }
        g_notesLog.clear();
        // The sink is in place for the two reads alone, and the checks come after it is taken
        // away, so what the test itself prints does not get into the text searched.
        SetLogSink(KeepNotesLog);
        // A missing file also gives false. The return value does not tell it from a damaged one,
        // the log does.
        EXPECT_FALSE(TODO_PANEL::LoadNotes(panel, notesPath.c_str(), true)) << c.name;
        TODO_PANEL::ReadSettings(panel);
        SetLogSink(nullptr);
        // The comparison works both ways: the path must appear for a damaged file and must be
        // absent for a missing one.
        EXPECT_EQ(g_notesLog.find(notesPath) != std::string::npos, c.logged) << c.name << ": " << g_notesLog;
        EXPECT_EQ(g_notesLog.find(panel->settingsPath) != std::string::npos, c.logged)
            << c.name << ": " << g_notesLog;
    }
}

// Numbers past 32 bits, or past any integer, count as none.
TEST_F(NotesFile, SettingsNumbersOutOfRangeCountAsNone)
{
    std::ofstream(panel->settingsPath, std::ios::binary | std::ios::trunc)
        << "{\"bMine\":1e300,\"LastT\":\"1e999\",\"pins\":[5000000000,-1e300,\"-1e999\",7,],}";
    // The file as a whole is valid, so it is read and each number is judged by itself.
    TODO_PANEL::ReadSettings(panel);
    EXPECT_EQ(panel->bMine, 0);
    EXPECT_EQ(panel->lastT, 0);
    // A number out of range keeps its place as 0 and is not removed, so four entries give four
    // ids. Cutting 5000000000 down to 32 bits would have given 705032704, which could be the id of
    // some note.
    ASSERT_EQ(panel->pinIds.count, 4);
    const int32_t expected[] = {0, 0, 0, 7};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(panel->pinIds[i], expected[i]) << i;
}
