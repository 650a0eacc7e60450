// The watch window's user interface: each UI frame, under the window lock,
// the memory viewer windows of the copied memories, the toasts, and one
// panel over the whole window with its menu bar (style menu, memory use,
// debugger label, loading notice, "Reset", display mode) and either the
// watched objects or the target's types.
//
// Texts inside the program are Windows-1252; they reach the UI library as
// UTF-8.
//
// Index of this file:
// [SECTION] Text helpers
// [SECTION] Frame
// [SECTION] Objects view
// [SECTION] Types view
#include "debugger/memory_watch_window.h"

#include "core/text_encoding.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_search.h"
#include "memory_ui/memory_gui.h"
#include "platform/remote_process.h"
#include "shell/ui/param_widgets.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Text helpers
//-------------------------------------------------------------------------

namespace {

// The UTF-8 form of a Windows-1252 text into utf8 (3 bytes per byte and a NUL).
void ToUtf8(const char* text, char* utf8, size_t size)
{
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    // A text whose worst case might not fit gives an empty string, not a cut one. TextAnsiF passes
    // at most 1023 bytes into 3073 (3 * 1023 = 3069) and the memory labels at most 299 into 901,
    // so both fit.
    if (static_cast<size_t>(3 * length) >= size) {
        utf8[0] = 0;
        return;
    }
    utf8[AnsiToUtf8(text, length, utf8)] = 0;
}

// Windows-1252 text, formatted, shown as UTF-8 (in colour when given).
__attribute__((format(printf, 2, 3))) void TextAnsiF(const uint32_t* colour, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // A longer text is cut at 1023 bytes. The cut comes before the conversion because a
    // Windows-1252 letter is one byte, while cutting the UTF-8 form could split a letter.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char utf8[3 * sizeof text + 1];
    ToUtf8(text, utf8, sizeof utf8);
    if (colour)
        ImGui::PushStyleColor(ImGuiCol_Text, *colour);
    ImGui::TextUnformatted(utf8);
    if (colour)
        ImGui::PopStyleColor();
}

// Packed with alpha in the top byte, then blue, green and red: the orange is red FF, green B2,
// blue 33.
constexpr uint32_t kDebuggerGreen = 0xFF00FF00u;
constexpr uint32_t kDebuggerRed = 0xFF0000FFu;
constexpr uint32_t kLoadingOrange = 0xFF33B2FFu;

// What debugger traces this process, as the system says: its command name
// (system text, UTF-8 already), or that none does.
void DrawTracerLabel()
{
    char name[64];
    char label[96];
    // Asked again at each call, so the label follows a debugger that attaches or leaves while the
    // window is open. name is read only in the Named case.
    switch (platform::TracingProcess(name, sizeof name)) {
    case platform::TRACER_STATE::None:
        std::snprintf(label, sizeof label, "[No debugger]");
        break;
    case platform::TRACER_STATE::Named:
        std::snprintf(label, sizeof label, "[Debugger %s]", name);
        break;
    default:
        std::snprintf(label, sizeof label, "[Debugger unknown]");
        break;
    }
    ImGui::PushStyleColor(ImGuiCol_Text, kDebuggerRed);
    // Drawn directly and not through TextAnsiF, which would convert the UTF-8 name a second time
    // and garble its accented letters.
    ImGui::TextUnformatted(label);
    ImGui::PopStyleColor();
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Frame
//-------------------------------------------------------------------------

void MEMORY_WATCH_WINDOW::DrawUI()
{
    DrawFrame();
}

// The first viewer in list order, null when there is no list or no viewer in it. DrawObjectView
// falls back on it for a relation that names no source element.
MEMORYGUI* MEMORY_WATCH_WINDOW::FindFirstMemoryGui()
{
    MEMORIES_LIST* list = GetMemoriesList();
    for (int32_t i = 0; list && i < list->count; ++i)
        if ((*list)[i]->GetTypeId() == MEMORYGUI::kTypeId)
            return static_cast<MEMORYGUI*>((*list)[i]);
    return nullptr;
}

void MEMORY_WATCH_WINDOW::DrawFrame()
{
    // Held until the method returns, so all that is called from here, Reload and AddWatchRow
    // included, runs with the lock taken.
    CS_GUARD guard(windowLock);
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    // Without a UI context the frame ends here, before loading is cleared: a thread waiting on
    // that flag goes on waiting.
    if (!ctx)
        return;
    DrawMemoryGuis();
    // The whole window, below the main menu bar (the stock library keeps the
    // bar's height out of the viewport's work area).
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Condition 0 applies the position in every frame, as the size below, so the panel follows a
    // resized window.
    ImGui::SetNextWindowPos(viewport->WorkPos, 0, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(viewport->WorkSize);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("TaviMemory Watch", nullptr, flags);
    // The panel fills the window behind the viewer's windows: one shown for
    // the first time after it (a window that is never brought to the front
    // starts at the back) must not open hidden under it.
    ImGui::BringWindowToDisplayBack(ImGui::GetCurrentWindow());
    if (ImGui::BeginMainMenuBar()) {
        DrawStyleMenu(ctx);
        // Shown in units of 1048576 bytes: a first block of 0xA00000 bytes alone reads as a
        // capacity of 10.
        ImGui::Text("Used Memory : %g/%gMo", static_cast<double>(copies.UsedBytes()) / 1048576.0,
                    static_cast<double>(copies.CapacityBytes()) / 1048576.0);
        ImGui::SameLine();
        if (parentIsDebugger)
            TextAnsiF(&kDebuggerGreen, "[Debugger %s]", "Tavinor");
        else
            DrawTracerLabel();
        // The flag is cleared in the frame that draws the notice, so the thread goes on only once
        // a frame has shown it. targetEnded below is only read, and its notice stays.
        if (loading.load()) {
            ImGui::SameLine();
            TextAnsiF(&kLoadingOrange, "- Loading... - ");
            loading.store(0); // releases the waiting watch thread
        }
        if (targetEnded.load()) {
            ImGui::SameLine();
            TextAnsiF(&kDebuggerRed, "- Target ended - ");
        }
        ImGui::SameLine();
        // Reload runs in the middle of the frame. No pointer to a copy is held across it here: the
        // views below fetch the lists and rows themselves.
        if (DrawButton(ctx, "Reset"))
            Reload(0);
        ImGui::SameLine();
        const char* modes[] = {"Objects", "Types"};
        // The combo stores the index of the chosen entry, so the order of modes must agree with
        // kShowObjects. Any other value shows the types.
        ImGui::Combo("Display Mode", &displayMode, modes, 2);
        ImGui::EndMainMenuBar();
    }
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 10.0f);
    if (displayMode == kShowObjects)
        DrawMemoryList();
    else
        DrawTypeList();
    // Needed whatever Begin returned, unlike EndMainMenuBar, which is called only when its Begin
    // gave true.
    ImGui::End();
}

//-------------------------------------------------------------------------
// [SECTION] Objects view
//-------------------------------------------------------------------------

void MEMORY_WATCH_WINDOW::DrawMemoryList()
{
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    ImGui::Separator();
    ImGui::TextUnformatted("Memoires : ");
    MEMORIES_LIST* list = GetMemoriesList();
    for (int32_t i = 0; list && i < list->count; ++i) {
        // The list holds the viewers too, pushed there by AttachMemoryGui; only the memories get a
        // button.
        if ((*list)[i]->GetTypeId() != MEMORY::kTypeId)
            continue;
        MEMORY* memory = static_cast<MEMORY*>((*list)[i]);
        ImGui::SameLine();
        char label[300];
        // The part after ## is not shown but counts in the identifier, so two memories of the same
        // name keep separate buttons.
        std::snprintf(label, sizeof label, "%s##memory%d", memory->name.c_str(), i);
        char utf8[3 * sizeof label + 1];
        ToUtf8(label, utf8, sizeof utf8);
        // The row is asked for by the address in the target, which still means something after a
        // reload has dropped the copies.
        if (DrawButton(ctx, utf8))
            AddWatchRow(RemoteOfCopy(memory));
    }
    ImGui::Columns(2, nullptr, true);
    ImGui::SetColumnWidth(0, 100.0f);
    ImGui::Separator();
    ImGui::TextUnformatted("Variable");
    ImGui::NextColumn();
    ImGui::TextUnformatted("Datas");
    ImGui::NextColumn();
    ImGui::Separator();
    for (int32_t i = 0; i < watchRows.count; ++i) {
        // A visible "X" with an identifier of its own per row.
        const char label[] = {'X', '#', '#', static_cast<char>(((i / 256) + 1) % 256), static_cast<char>((i + 1) % 256),
                              0};
        // Row 0 ends in the bytes 1 and 1, row 256 in 2 and 1. Row 255 wraps its second byte to 0,
        // which ends the label early, yet it still differs from the others. This holds for the
        // first 65280 rows.
        if (DrawButton(ctx, label, ImVec2(12.0f, 12.0f))) {
            watchRows.RemoveRangeOrdered(i, 1);
            // The rows behind have moved down one, and after removing the last row watchRows[i] no
            // longer exists. The remaining rows are drawn again in the next frame.
            break;
        }
        ImGui::SameLine();
        ImGui::Text("0x%016" PRIxPTR, watchRows[i].remoteAddress);
        ImGui::NextColumn();
        DrawObjectView(watchRows[i]);
        ImGui::NextColumn();
        ImGui::Separator();
    }
    // Empty at each frame: the UI library keeps the text while it is being typed, and the buffer
    // matters only in the frame where Enter is pressed. Handling it after the loop keeps watchRows
    // unchanged while it is walked.
    char address[64] = {};
    if (ImGui::InputText("###Var", address, sizeof address, ImGuiInputTextFlags_EnterReturnsTrue))
        WatchAddressText(address);
    ImGui::Columns(1, nullptr, true);
}

namespace {

MEMORYGUI* ViewerOfMemoryOf(MEMORY_WATCH_WINDOW* window, INTERFACEABLE* element)
{
    // Null when there is no element or it has no memory. Otherwise AttachMemoryGui may create the
    // viewer and push it on the memories list, so this must not be called while that list is being
    // walked.
    MEMORY* memory = element ? INTERFACEABLE::GetMemory(element) : nullptr;
    return memory ? window->AttachMemoryGui(memory) : nullptr;
}

} // namespace

void MEMORY_WATCH_WINDOW::DrawObjectView(const WATCH_ROW& row)
{
    // The first matching case wins: relation pointers and pointer arrays are drawn here even if
    // their type has a display hook, and an element type goes before its hook. Each cast of
    // row.copy relies on row.type being the type of that copy.
    TYPE_DESC* type = row.type;
    if (!type) {
        // This is the copy's address in this process; the target's address stands in the first
        // column.
        TextAnsiF(nullptr, "[0x%016" PRIxPTR "] Objet s\xE9mantique inconnu", reinterpret_cast<uintptr_t>(row.copy));
        return;
    }
    if (type->id == kRelCorePtrTypeId) {
        const RELATION_DATA_t* core = &static_cast<REL_CORE_PTR*>(row.copy)->core;
        MEMORYGUI* viewer = core->S ? ViewerOfMemoryOf(this, core->S) : FindFirstMemoryGui();
        if (viewer)
            viewer->context.DrawRelationInline(core);
        return;
    }
    if (type->id == kPtrArrayTypeId) {
        const PTR_ARRAY* array = static_cast<const PTR_ARRAY*>(row.copy);
        char label[96];
        // After ### only the address makes the identifier, so the node stays open when the visible
        // counts change, say from 3/8 to 4/8.
        std::snprintf(label, sizeof label, "%d/%d###tab%" PRIxPTR, array->count, array->capacity, row.remoteAddress);
        if (ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_Framed | ImGuiTreeNodeFlags_OpenOnArrow |
                                         ImGuiTreeNodeFlags_OpenOnDoubleClick)) {
            ImGui::Indent();
            char child[64];
            std::snprintf(child, sizeof child, "##child%" PRIxPTR, row.remoteAddress);
            ImGui::BeginChild(child, ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_AlwaysAutoResize);
            for (int32_t i = 0; i < array->count; ++i) {
                INTERFACEABLE* element = array->elements[i];
                // Looked up before the element is used as an object: a pointer without a known
                // type is only printed as a number.
                TYPE_DESC* elementType = TypeOfCopy(element);
                if (!elementType) {
                    ImGui::Text("0x%016" PRIxPTR, reinterpret_cast<uintptr_t>(element));
                } else if (elementType->AsElementType()) {
                    if (MEMORYGUI* viewer = ViewerOfMemoryOf(this, element))
                        viewer->context.ConceptButton(element);
                } else if (elementType->displayHook) {
                    elementType->displayHook(element);
                } else {
                    TextAnsiF(nullptr, "0x%016" PRIxPTR " [%s]", reinterpret_cast<uintptr_t>(element),
                              elementType->name ? elementType->name : "");
                }
            }
            ImGui::EndChild();
            ImGui::Unindent();
            ImGui::TreePop();
        }
        return;
    }
    if (type->AsElementType()) {
        INTERFACEABLE* element = static_cast<INTERFACEABLE*>(row.copy);
        MEMORYGUI* viewer = ViewerOfMemoryOf(this, element);
        // AttachMemoryGui sets context.ui anew at each call; when it is null, only the type tag is
        // drawn.
        if (viewer && viewer->context.ui)
            viewer->context.ConceptButton(element);
        ImGui::SameLine();
        TYPE_DESC* own = element->GetType();
        TextAnsiF(nullptr, "[%s]", own && own->name ? own->name : "");
        return;
    }
    if (type->displayHook) {
        type->displayHook(row.copy);
        return;
    }
    // The accented letters are Windows-1252 escapes. A \x escape swallows every hex digit after
    // it, so the next character must not be one.
    TextAnsiF(nullptr, "Objet s\xE9mantique reconnu mais mais affichage \xE0 coder! [%s]", type->name ? type->name : "");
}

//-------------------------------------------------------------------------
// [SECTION] Types view
//-------------------------------------------------------------------------

void MEMORY_WATCH_WINDOW::DrawTypeList()
{
    // record.local needs no null test: LoadRemoteTypes adds a record only after finding the local
    // type and checking that both sizes agree.
    for (const REMOTE_TYPE_RECORD& record : remoteTypes) {
        char label[48];
        // The label shows nothing; the name is drawn after it, converted to UTF-8. The open state
        // belongs to the record's place in remoteTypes.
        std::snprintf(label, sizeof label, "##%p", static_cast<const void*>(&record));
        const bool open = ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_Framed | ImGuiTreeNodeFlags_OpenOnArrow |
                                                       ImGuiTreeNodeFlags_OpenOnDoubleClick);
        ImGui::SameLine();
        TextAnsiF(nullptr, "%s", record.local->name ? record.local->name : "");
        if (record.local->IsPooled()) {
            ImGui::SameLine(200.0f);
            // As a double, it keeps the products below from overflowing 32 bits: 200000 objects of
            // 16384 bytes are 3276800000 bytes, shown as 3125. The counts are those read by
            // LoadRemoteTypes, not current ones.
            const double size = static_cast<double>(record.remoteObjectSize);
            ImGui::Text(" : %d Elems (%gMo) / %d allocated (%gMo)", record.remoteCounts.live,
                        record.remoteCounts.live * size / 1048576.0, record.remoteCounts.capacity,
                        record.remoteCounts.capacity * size / 1048576.0);
        }
        if (open) {
            ImGui::Indent();
            // The o after %d is plain text, the unit: 48 bytes read "48o".
            ImGui::Text("SizeOf %do", record.remoteObjectSize);
            // Tells of the hook in this program's type, the one DrawObjectView calls.
            ImGui::TextUnformatted(record.local->displayHook ? "Has display callback" : "DOESN'T have display callback");
            ImGui::Unindent();
            ImGui::TreePop();
        }
    }
}
