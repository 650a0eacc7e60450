// Toasts: the process-wide list, its pushes and the drawing slot.
//
// Index of this file:
// [SECTION] The list
// [SECTION] Pushing
// [SECTION] Reading and drawing
#include "shell/ui/toasts.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] The list
//-------------------------------------------------------------------------

TOAST_LIST& GetToastList()
{
    // Never destroyed: a notice pushed by an exit-time destructor must not
    // reach a list that is already gone.
    static TOAST_LIST* list = new TOAST_LIST;
    return *list;
}

namespace {

// No lock covers this slot: the atomic lets one thread install a drawer while another draws.
std::atomic<TOAST_DRAWER> g_toastDrawer{nullptr};

// The caller builds the toast first, so the lock is held just for taking the new place and copying
// into it. The place is written at once because a later push may move the entries.
void Append(const TOAST_t& toast)
{
    TOAST_LIST& list = GetToastList();
    std::lock_guard<std::mutex> guard(list.lock);
    *list.entries.Push() = toast;
}

// TOAST_t has no default values, so each field must be set here; a field added to it needs a line
// too.
TOAST_t MakeToast(const char* text, CONCEPT* trailing, const TOAST_OPTIONS& options)
{
    TOAST_t toast;
    toast.note = nullptr;
    toast.remaining = options.time;
    // The text goes through "%s", so a percent sign in it is shown as it stands.
    std::snprintf(toast.text, sizeof(toast.text), "%s", text ? text : "");
    toast.leading = options.leading;
    toast.trailing = trailing;
    toast.picture = options.picture;
    toast.argument1 = options.argument1;
    toast.argument2 = options.argument2;
    toast.callback = options.callback;
    return toast;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Pushing
//-------------------------------------------------------------------------

void PushToastWith(const char* text, CONCEPT* trailing, const TOAST_OPTIONS& options)
{
    // Null alone is refused; an empty string still adds a toast.
    if (!text)
        return;
    Append(MakeToast(text, trailing, options));
}

void PushToast(const char* text, CONCEPT* trailing)
{
    PushToastWith(text, trailing, TOAST_OPTIONS{});
}

void PushToast(CONCEPT* leading, const char* text, CONCEPT* trailing)
{
    TOAST_OPTIONS options;
    options.leading = leading;
    PushToastWith(text, trailing, options);
}

void PushToastF(const char* format, ...)
{
    // As large as an entry's text, so the copy made later in MakeToast cuts nothing more.
    char text[kToastTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    PushToast(text, nullptr);
}

void PushToastFrom(int32_t picture, const char* text)
{
    TOAST_OPTIONS options;
    options.picture = picture;
    PushToastWith(text, nullptr, options);
}

void PushNoteToast(NOTE* note, float time)
{
    TOAST_OPTIONS options;
    options.time = time;
    // The empty text passes through MakeToast, which clears the note, so the note is set
    // afterwards.
    TOAST_t toast = MakeToast("", nullptr, options);
    toast.note = note;
    Append(toast);
}

//-------------------------------------------------------------------------
// [SECTION] Reading and drawing
//-------------------------------------------------------------------------

int32_t ToastCount()
{
    TOAST_LIST& list = GetToastList();
    std::lock_guard<std::mutex> guard(list.lock);
    // The count may be out of date once the lock is released, which is why GetToast checks its
    // index again.
    return list.entries.count;
}

bool GetToast(int32_t index, TOAST_t* out)
{
    TOAST_LIST& list = GetToastList();
    std::lock_guard<std::mutex> guard(list.lock);
    // Checked under the same lock as the copy, so the entry cannot vanish in between.
    if (!out || index < 0 || index >= list.entries.count)
        return false;
    *out = list.entries[index];
    return true;
}

void ClearToasts()
{
    TOAST_LIST& list = GetToastList();
    std::lock_guard<std::mutex> guard(list.lock);
    list.entries.count = 0;
}

void SetToastDrawer(TOAST_DRAWER drawer)
{
    g_toastDrawer.store(drawer);
}

int32_t DrawToastList(ImGuiContext* ctx)
{
    // Loaded once, so that the null test and the call see the same drawer. The list's lock is not
    // taken here: it is not recursive, and a drawer that locks the list itself would hang.
    TOAST_DRAWER drawer = g_toastDrawer.load();
    return drawer ? drawer(ctx) : 0;
}
