// Notes and their files: the note record's operations, the notes file
// "Res/Notes.dat" (writer, first load and merge after a download) and the
// panel's settings file "Res/NoteConfig.json".
//
// The notes file is shared by everybody through the memory service, so the
// writer escapes every text it quotes (a quote in one mini note would
// otherwise cut everybody's copy) and writes a temporary file that replaces
// the old one only once complete: a crash or a full disk never leaves a cut
// file to be uploaded. Keys are matched by their CRC-32.
//
// Index of this file:
// [SECTION] Keys and helpers
// [SECTION] Note operations
// [SECTION] Writer
// [SECTION] Reader and merge
// [SECTION] Settings
#include "memory_ui/todo_panel.h"

#include "core/crc32.h"
#include "core/exports.h"
#include "core/json_reader.h"
#include "core/temp_file.h"
#include "memory/engine/least_type.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "shell/ui/toasts.h"

#include <cinttypes>
#include <cstring>
#include <ctime>
#include <optional>

//-------------------------------------------------------------------------
// [SECTION] Keys and helpers
//-------------------------------------------------------------------------

namespace {

struct NOTE_KEYS {
    uint32_t notes = Crc32("Notes");
    uint32_t id = Crc32("id");
    uint32_t lastmodif = Crc32("lastmodif");
    uint32_t title = Crc32("title");
    uint32_t description = Crc32("description");
    uint32_t creator = Crc32("creator");
    uint32_t type = Crc32("type");
    uint32_t demoCbName = Crc32("demoCbName");
    uint32_t creationtime = Crc32("creationtime");
    uint32_t cloturationtime = Crc32("cloturationtime");
    uint32_t minis = Crc32("minis");
    uint32_t sz = Crc32("sz");
    uint32_t parents = Crc32("parents");
    uint32_t assign = Crc32("assign");
    uint32_t bMine = Crc32("bMine");
    uint32_t bDemo = Crc32("bDemo");
    uint32_t bOnlyWithoutParents = Crc32("bOnlyWithoutParents");
    uint32_t lastT = Crc32("LastT");
    uint32_t pins = Crc32("pins");
};

const NOTE_KEYS& Keys()
{
    static const NOTE_KEYS keys;
    return keys;
}

int32_t (*g_notesClock)() = nullptr;

// The name identifier of a concept: the CRC-32 of its name held by its
// cluster; 0 without one.
int32_t ConceptNameId(const CONCEPT* node)
{
    return node && node->cluster ? static_cast<int32_t>(node->cluster->nameId) : 0;
}

CONCEPT* ConceptOfNameId(MEMORY* memory, int64_t value)
{
    const uint32_t key = static_cast<uint32_t>(value);
    if (!memory || key == 0)
        return nullptr;
    return static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &key));
}

// Appends text between double quotes with its double quotes and backslashes
// escaped.
void AppendQuoted(std::string* out, const char* text)
{
    out->push_back('"');
    for (const char* p = text; *p; ++p) {
        if (*p == '"' || *p == '\\')
            out->push_back('\\');
        out->push_back(*p);
    }
    out->push_back('"');
}

void AppendF(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string* out, const char* format, ...)
{
    char buffer[96];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0)
        out->append(buffer, static_cast<size_t>(n < static_cast<int>(sizeof buffer) ? n : sizeof buffer - 1));
}

void CopyCut(char* destination, size_t size, const char* text)
{
    std::snprintf(destination, size, "%s", text ? text : "");
}

bool RemoveValue(DYN_ARRAY<NOTE*>* list, NOTE* value)
{
    const int32_t i = list->IndexOf(value);
    if (i < 0)
        return false;
    list->RemoveAtSwap(i);
    return true;
}

// Every number the notes keep is 32 bits: a larger one, "nan" or "1e999"
// reads as the nearest (0 for NaN).
int64_t IntegerOf(const JSON_NODE* node)
{
    if (!node)
        return 0;
    if (node->flags & kJsonInteger)
        return node->value.integer;
    // A number that no integer holds (nan, an exponent past the range)
    // counts as none rather than converting to nothing defined.
    const double number = JSON_NODE::GetNumber(node, true);
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0))
        return 0;
    return static_cast<int64_t>(number);
}

// The same for a field of 32 bits: a number past them counts as none too.
int32_t Int32Of(const JSON_NODE* node)
{
    const int64_t value = IntegerOf(node);
    return value >= INT32_MIN && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

const char* TextOf(const JSON_NODE* node)
{
    return node && (node->flags & kJsonText) ? node->value.text.chars : nullptr;
}

// Writing and reading run under the memory lock. On the synchronisation
// thread the wait gives up when the panel is being destroyed, since its
// destructor may run on a thread that holds the lock.
class NOTES_LOCK {
public:
    explicit NOTES_LOCK(TODO_PANEL* panel)
    {
        // A memory without a lock (an inspection copy) is read as it is.
        MEMORY* memory = panel->memory;
        unlocked_ = !memory || (memory->internalFlags & kMemoryNoLock);
        while (!unlocked_ && !panel->stopping.load()) {
            lock_.emplace(panel->memory, 0u, 50u);
            if (lock_->Held())
                return;
            lock_.reset();
        }
    }
    bool Held() const { return unlocked_ || lock_.has_value(); }

private:
    bool unlocked_ = false;
    std::optional<MEMORY_LOCK> lock_;
};

} // namespace

int32_t NotesNow()
{
    return g_notesClock ? g_notesClock() : static_cast<int32_t>(std::time(nullptr));
}

void SetNotesClock(int32_t (*clock)())
{
    g_notesClock = clock;
}

void CompleteNoteTypes()
{
    CompleteLeastType(StaticType(ST_NOTE), static_cast<int32_t>(sizeof(NOTE)), DestroyPooled<NOTE>, nullptr, nullptr);
    // The panel's own size, destructor and temporary: destroying a panel
    // through the registry must stop its thread and free its notes.
    CompleteLeastType(StaticType(ST_TODO_PANEL), static_cast<int32_t>(sizeof(TODO_PANEL)),
                      DeleteSingleton<TODO_PANEL>, ConstructTemporary<TODO_PANEL>, nullptr);
}

namespace {
struct NOTE_TYPES_STARTER {
    NOTE_TYPES_STARTER() { CompleteNoteTypes(); }
};
NOTE_TYPES_STARTER g_noteTypesStarter;
} // namespace

//-------------------------------------------------------------------------
// [SECTION] Note operations
//-------------------------------------------------------------------------

NOTE::~NOTE()
{
    ForgetNoteInCards(this);
    if (owner) {
        RemoveValue(&owner->pins, this);
        if (owner->currentNote == this)
            owner->currentNote = nullptr;
        if (owner->pinMenu.target == this)
            owner->pinMenu.target = nullptr;
        owner->logNoteCount = -1; // the log holds this note: rebuilt
        owner->log.count = 0;
    }
    for (NOTE* parent : parents)
        RemoveValue(&parent->dependencies, this);
    for (NOTE* dependency : dependencies)
        RemoveValue(&dependency->parents, this);
    // A toast that shows this note must not outlive it.
    {
        TOAST_LIST& toasts = GetToastList();
        std::lock_guard<std::mutex> guard(toasts.lock);
        for (TOAST_t& toast : toasts.entries)
            if (toast.note == this) {
                toast.note = nullptr;
                toast.remaining = 0.0f;
            }
    }
    for (MINI_NOTE_t& mini : minis)
        delete[] mini.text;
    minis.Free();
    parents.Free();
    dependencies.Free();
}

NOTE* NOTE::Create(TODO_PANEL* panel)
{
    TYPE_DESC* desc = DescOfSize<NOTE>(StaticType(ST_NOTE));
    void* cell = desc && panel && panel->notes ? desc->Take() : nullptr;
    if (!cell)
        return nullptr;
    NOTE* note = new (cell) NOTE(panel);
    panel->notes->Add(note, 0);
    return note;
}

void NOTE::SetModified(NOTE* note, int32_t t)
{
    note->lastModification = t;
    note->owner->latestModification = t;
}

DEMO_FUNCTION FindDemoPanel(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    return MODULE_RECORD::Own().Find<EXPORT_KIND::DEMO_PANEL>(name);
}

bool NOTE::SetDemoFunction(NOTE* note, const char* name)
{
    DEMO_FUNCTION function = FindDemoPanel(name);
    if (!function)
        return false;
    CopyCut(note->demoName, sizeof note->demoName, name);
    note->demoFunction = function;
    return true;
}

void NOTE::AddParent(NOTE* note, NOTE* parent)
{
    if (!note || !parent || note == parent)
        return;
    if (note->parents.IndexOf(parent) < 0)
        *note->parents.Push() = parent;
    if (parent->dependencies.IndexOf(note) < 0)
        *parent->dependencies.Push() = note;
}

void NOTE::RemoveParent(NOTE* note, NOTE* parent)
{
    RemoveValue(&note->parents, parent);
    RemoveValue(&parent->dependencies, note);
}

NOTE* TODO_PANEL::FindNoteById(TODO_PANEL* panel, int32_t id)
{
    for (int32_t i = 0; i < panel->NoteCount(); ++i)
        if (panel->NoteAt(i)->id == id)
            return panel->NoteAt(i);
    return nullptr;
}

NOTE* TODO_PANEL::FindNote(TODO_PANEL* panel, NOTE* note)
{
    return note && panel->notes && panel->notes->elements.IndexOf(note) >= 0 ? note : nullptr;
}

void TODO_PANEL::DeleteNote(TODO_PANEL* panel, NOTE* note)
{
    if (!FindNote(panel, note))
        return;
    panel->lastDeletedId = note->id;
    panel->notes->Remove(note);
    panel->SetFlags(kTodoChanged);
}

int32_t TODO_PANEL::NewNoteId(TODO_PANEL* panel, int32_t now)
{
    // The CRC-32 of the empty title is 0: two notes of one second would
    // share their id, and a merge or a deletion would take one for the other.
    uint32_t id = Crc32("", 0) + static_cast<uint32_t>(now);
    while (id == 0 || FindNoteById(panel, static_cast<int32_t>(id)) ||
           static_cast<int32_t>(id) == panel->lastDeletedId)
        id = id * 2654435761u + 1u; // a full-period step: every value comes once
    return static_cast<int32_t>(id);
}

//-------------------------------------------------------------------------
// [SECTION] Writer
//-------------------------------------------------------------------------

void TODO_PANEL::FormatNotes(TODO_PANEL* panel, std::string* out)
{
    out->clear();
    out->reserve(static_cast<size_t>(panel->NoteCount()) * 512 + 32);
    out->append("{\n\t\"Notes\":[\n");
    for (int32_t i = 0; i < panel->NoteCount(); ++i) {
        const NOTE* note = panel->NoteAt(i);
        if (!note->title[0])
            continue;
        out->append("\t\t{\n");
        AppendF(out, "\t\t\t\"type\":%d,\n", note->type);
        out->append("\t\t\t\"title\":");
        AppendQuoted(out, note->title);
        out->append(",\n\t\t\t\"description\":");
        AppendQuoted(out, note->description);
        AppendF(out, ",\n\t\t\t\"creationtime\":%" PRId64 ",\n", static_cast<int64_t>(note->creationTime));
        if (note->demoFunction && note->demoName[0]) {
            out->append("\t\t\t\"demoCbName\":");
            AppendQuoted(out, note->demoName);
            out->append(",\n");
        }
        if (note->closingTime != 0)
            AppendF(out, "\t\t\t\"cloturationtime\":%" PRId64 ",\n", static_cast<int64_t>(note->closingTime));
        if (note->minis.count > 0) {
            out->append("\t\t\t\"minis\":[\n");
            for (const MINI_NOTE_t& mini : note->minis) {
                out->append("\t\t\t\t{,\n\t\t\t\t\"sz\":");
                AppendQuoted(out, mini.text);
                AppendF(out, ",\n\t\t\t\t\"creator\":%d,\n\t\t\t\t},\n", ConceptNameId(mini.creator));
            }
            out->append("\t\t\t],\n");
        }
        if (note->parents.count > 0) {
            out->append("\t\t\t\"parents\":[\n");
            for (const NOTE* parent : note->parents)
                AppendF(out, "\t\t\t\t%d,\n", parent->id);
            out->append("\t\t\t],\n");
        }
        AppendF(out, "\t\t\t\"lastmodif\":%" PRId64 ",\n", static_cast<int64_t>(note->lastModification));
        AppendF(out, "\t\t\t\"id\":%d,\n", note->id);
        if (note->assignee)
            AppendF(out, "\t\t\t\"assign\":%d,\n", ConceptNameId(note->assignee));
        if (note->creator)
            AppendF(out, "\t\t\t\"creator\":%d,\n", ConceptNameId(note->creator));
        out->append("\t\t},\n");
    }
    out->append("\t]\n}\n");
}

namespace {

bool WriteWhole(const char* path, const std::string& text)
{
    TEMP_FILE out;
    if (!path || !path[0] || !out.Open(path, "wb"))
        return false;
    bool keep = std::fwrite(text.data(), 1, text.size(), out.file) == text.size() && std::fflush(out.file) == 0;
    if (!keep)
        out.finalName[0] = 0; // dropped: the old file stays
    return out.Commit() && keep;
}

} // namespace

bool TODO_PANEL::SaveNotes(TODO_PANEL* panel, const char* path)
{
    std::string text;
    {
        NOTES_LOCK lock(panel);
        if (!lock.Held())
            return false;
        FormatNotes(panel, &text);
    }
    return WriteWhole(path, text);
}

//-------------------------------------------------------------------------
// [SECTION] Reader and merge
//-------------------------------------------------------------------------

namespace {

// In-file marks of a merge: kept because changed here since the last
// reload, or found in the file.
constexpr int32_t kKeptHere = 1;
constexpr int32_t kInFile = 2;

struct PENDING_PARENT {
    NOTE* note;
    int32_t id;
};

void ReadNoteObject(TODO_PANEL* panel, const JSON_NODE* object, bool merge, DYN_ARRAY<PENDING_PARENT>* pending)
{
    const NOTE_KEYS& keys = Keys();
    const JSON_NODE* idNode = JSON_NODE::FindChild(object, keys.id);
    if (!idNode)
        return;
    const int32_t id = Int32Of(idNode);
    NOTE* local = TODO_PANEL::FindNoteById(panel, id);
    if (merge && local)
        local->inFile = kInFile;
    const JSON_NODE* lastNode = JSON_NODE::FindChild(object, keys.lastmodif);
    const int32_t last = Int32Of(lastNode);
    if ((local && (!lastNode || last <= local->lastModification)) || id == panel->lastDeletedId) {
        // The service's copy is older than this note: it goes up again.
        if (merge && local && lastNode && last < local->lastModification)
            panel->SetFlags(kTodoChanged);
        return;
    }
    NOTE* note = local ? local : NOTE::Create(panel);
    if (!note)
        return;
    if (merge)
        note->inFile = kInFile;
    note->id = id;
    if (lastNode)
        note->lastModification = last;
    MEMORY* memory = panel->memory;
    if (const char* text = TextOf(JSON_NODE::FindChild(object, keys.title)))
        CopyCut(note->title, sizeof note->title, text);
    if (const char* text = TextOf(JSON_NODE::FindChild(object, keys.description)))
        CopyCut(note->description, sizeof note->description, text);
    if (const JSON_NODE* node = JSON_NODE::FindChild(object, keys.creator))
        note->creator = ConceptOfNameId(memory, IntegerOf(node));
    if (const JSON_NODE* node = JSON_NODE::FindChild(object, keys.type))
        note->type = Int32Of(node);
    if (const char* text = TextOf(JSON_NODE::FindChild(object, keys.demoCbName)))
        NOTE::SetDemoFunction(note, text);
    if (const JSON_NODE* node = JSON_NODE::FindChild(object, keys.creationtime))
        note->creationTime = Int32Of(node);
    // A later version without a closing time was reopened by its writer.
    const int64_t closing = IntegerOf(JSON_NODE::FindChild(object, keys.cloturationtime));
    note->closingTime = closing > 0 ? static_cast<int32_t>(closing) : 0;
    if (note->closingTime > note->lastModification)
        note->closingTime = note->lastModification;
    const JSON_CHILDREN minis = JSON_NODE::GetChildren(JSON_NODE::FindChild(object, keys.minis));
    for (int32_t i = 0; i < minis.count; ++i) {
        const char* text = TextOf(JSON_NODE::FindChild(&minis.first[i], keys.sz));
        if (!text)
            continue;
        CONCEPT* writer = ConceptOfNameId(memory, IntegerOf(JSON_NODE::FindChild(&minis.first[i], keys.creator)));
        bool known = false;
        for (const MINI_NOTE_t& mini : note->minis)
            known = known || (mini.creator == writer && std::strcmp(mini.text, text) == 0);
        if (known)
            continue;
        const size_t length = std::strlen(text);
        char* copy = new char[length + 1];
        std::memcpy(copy, text, length + 1);
        *note->minis.Push() = MINI_NOTE_t{copy, writer};
    }
    const JSON_CHILDREN parents = JSON_NODE::GetChildren(JSON_NODE::FindChild(object, keys.parents));
    for (int32_t i = 0; i < parents.count; ++i)
        *pending->Push() = PENDING_PARENT{note, Int32Of(&parents.first[i])};
    if (const JSON_NODE* node = JSON_NODE::FindChild(object, keys.assign))
        note->assignee = ConceptOfNameId(memory, IntegerOf(node));
    if (note->creationTime == 0)
        note->creationTime = note->lastModification;
    if (note->closingTime == 0 && note->creationTime >= panel->lastT && note->assignee &&
        note->assignee == TODO_PANEL::UserConcept(panel))
        PushNoteToast(note, 10.0f);
}

} // namespace

bool TODO_PANEL::LoadNotes(TODO_PANEL* panel, const char* path, bool merge)
{
    if (!path)
        return false;
    // Thousands of notes take a few megabytes.
    constexpr size_t kNotesMaxBytes = 64u << 20;
    JSON_DOC doc;
    doc.LoadAndParse(path, kNotesMaxBytes);
    if (!IsReadJsonObject(doc, path))
        return false;
    return MergeNotes(panel, &doc, merge);
}

bool TODO_PANEL::LoadNotesText(TODO_PANEL* panel, const char* text, size_t length, bool merge)
{
    JSON_DOC doc(text, length);
    doc.Parse();
    return MergeNotes(panel, &doc, merge);
}

bool TODO_PANEL::MergeNotes(TODO_PANEL* panel, JSON_DOC* parsed, bool merge)
{
    const JSON_DOC& doc = *parsed;
    if (!doc.result || !(doc.root.flags & kJsonObject))
        return false;
    NOTES_LOCK lock(panel);
    if (!lock.Held())
        return false;
    // Notes changed here since the last reload count as present.
    if (merge)
        for (int32_t i = 0; i < panel->NoteCount(); ++i)
            panel->NoteAt(i)->inFile = panel->NoteAt(i)->lastModification >= panel->lastReloadTime ? kKeptHere : 0;

    DYN_ARRAY<PENDING_PARENT> pending;
    const JSON_CHILDREN objects = JSON_NODE::GetChildren(JSON_NODE::FindChild(&doc.root, Keys().notes));
    for (int32_t i = 0; i < objects.count; ++i)
        if (objects.first[i].flags & kJsonObject)
            ReadNoteObject(panel, &objects.first[i], merge, &pending);
    panel->lastT = NotesNow();

    if (merge)
        for (int32_t i = panel->NoteCount() - 1; i >= 0; --i) {
            if (i >= panel->NoteCount())
                continue;
            NOTE* note = panel->NoteAt(i);
            if (!note->inFile)
                DeleteNote(panel, note);
            else if (note->inFile == kKeptHere)
                panel->SetFlags(kTodoChanged); // the service's copy lacks it
        }
    // Parent ids name notes of the table or are dropped; a note is never its
    // own parent.
    for (const PENDING_PARENT& link : pending) {
        if (!FindNote(panel, link.note))
            continue;
        NOTE* parent = FindNoteById(panel, link.id);
        if (parent && parent != link.note && link.note->parents.IndexOf(parent) < 0)
            NOTE::AddParent(link.note, parent);
    }
    pending.Free();
    for (int32_t i = 0; i < panel->NoteCount(); ++i) {
        NOTE* note = panel->NoteAt(i);
        if (note->closingTime != 0)
            for (const NOTE* dependency : note->dependencies)
                if (NOTE::IsOpen(dependency)) {
                    note->closingTime = 0;
                    break;
                }
    }
    CONCEPT* person = PersonConcept(panel);
    for (int32_t i = 0; i < panel->NoteCount(); ++i) {
        NOTE* note = panel->NoteAt(i);
        if (!note->assignee && note != panel->currentNote)
            note->assignee = person;
    }
    // The pins: notes still in the table, then the ids read from the
    // settings file that name one.
    DYN_ARRAY<NOTE*> pins;
    for (NOTE* note : panel->pins)
        if (FindNote(panel, note) && pins.IndexOf(note) < 0)
            *pins.Push() = note;
    for (int32_t id : panel->pinIds)
        if (NOTE* note = FindNoteById(panel, id); note && pins.IndexOf(note) < 0)
            *pins.Push() = note;
    panel->pinIds.count = 0;
    panel->pins.count = 0;
    for (NOTE* note : pins) {
        note->pinned = 1;
        *panel->pins.Push() = note;
    }
    pins.Free();
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Settings
//-------------------------------------------------------------------------

void TODO_PANEL::SaveSettings(TODO_PANEL* panel)
{
    std::string text;
    {
        NOTES_LOCK lock(panel);
        if (!lock.Held())
            return;
        AppendF(&text, "{\n\t\"bMine\":%d,\n\t\"bDemo\":%d,\n\t\"bOnlyWithoutParents\":%d,\n\t\"LastT\":%" PRId64 ",\n",
                panel->bMine, panel->bDemo, panel->bOnlyWithoutParents, static_cast<int64_t>(panel->lastT));
        if (panel->pins.count > 0 || panel->pinIds.count > 0) {
            text.append("\t\"pins\":[");
            for (const NOTE* note : panel->pins)
                AppendF(&text, "%d,", note->id);
            for (int32_t id : panel->pinIds)
                AppendF(&text, "%d,", id);
            text.append("],\n");
        }
        text.append("}\n");
    }
    WriteWhole(panel->settingsPath, text);
}

void TODO_PANEL::ReadSettings(TODO_PANEL* panel)
{
    // A few flags and pinned ids.
    constexpr size_t kNoteSettingsMaxBytes = 64u << 10;
    JSON_DOC doc;
    doc.LoadAndParse(panel->settingsPath, kNoteSettingsMaxBytes);
    if (!IsReadJsonObject(doc, panel->settingsPath))
        return;
    const NOTE_KEYS& keys = Keys();
    if (const JSON_NODE* node = JSON_NODE::FindChild(&doc.root, keys.bMine))
        panel->bMine = IntegerOf(node) != 0;
    if (const JSON_NODE* node = JSON_NODE::FindChild(&doc.root, keys.bDemo))
        panel->bDemo = IntegerOf(node) != 0;
    if (const JSON_NODE* node = JSON_NODE::FindChild(&doc.root, keys.bOnlyWithoutParents))
        panel->bOnlyWithoutParents = IntegerOf(node) != 0;
    if (const JSON_NODE* node = JSON_NODE::FindChild(&doc.root, keys.lastT))
        panel->lastT = Int32Of(node);
    const JSON_CHILDREN pins = JSON_NODE::GetChildren(JSON_NODE::FindChild(&doc.root, keys.pins));
    for (int32_t i = 0; i < pins.count; ++i)
        *panel->pinIds.Push() = Int32Of(&pins.first[i]);
}
