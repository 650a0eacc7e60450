// The memory's implementation of the plug-in interface: concept handles
// resolved against the memory, the locked operations under MEMORY_LOCK, and
// MEMORY::InputText.
//
// Index of this file:
// [SECTION] Handles
// [SECTION] Locked operations
// [SECTION] Unlocked operations
// [SECTION] Input text
#include "memory/model/memory_interface.h"

#include "core/memory_gui_plugin.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"

namespace {

// Carries out the plug-in operations on the memory behind the interface. A typical operation takes
// MEMORY_LOCK, turns its handles into elements through Resolve, checks them for null and passes
// the work to CONCEPT, MEMORY or the dialog services table. Resolve takes the lock again for name
// ids, so the lock has to be re-entrant. Pausing, output, user and callback operations touch the
// memory's members without the lock. Input text is sorted into relation notation or dialog, and
// each kind has a fallback when its service is not installed.
constexpr uint32_t kInstanceFlags = 0x200;

// The cast is needed because a handle of kind 0 may point at an element that is not a concept.
// Callers test the result for null.
CONCEPT* ResolveConcept(MEMORY_INTERFACE* self, const CONCEPT_HANDLE_t* handle)
{
    return CONCEPT::Cast(self->Resolve(handle));
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Handles
//-------------------------------------------------------------------------

MEMORY* MEMORY_PLUGIN_INTERFACE::GetMemory()
{
    // Holds only because every object behind this interface is a MEMORY. The static_cast also
    // adjusts the pointer from the base part to the whole object, which a reinterpret_cast would
    // not do.
    return static_cast<MEMORY*>(this);
}

// A kind 0 address is returned as it stands, so the caller must make sure the element is still
// alive; the value 0 gives null. For other kinds the lock ends on return, so a caller that goes on
// using the element should hold the lock around the call, as the operations below do.
INTERFACEABLE* MEMORY_PLUGIN_INTERFACE::Resolve(const CONCEPT_HANDLE_t* handle)
{
    if (!handle)
        return nullptr;
    if (handle->kind == 0)
        return reinterpret_cast<INTERFACEABLE*>(handle->value);
    MEMORY* memory = GetMemory();
    MEMORY_LOCK lock(memory);
    // Name ids are 32-bit whatever the handle's width.
    uint32_t nameId = static_cast<uint32_t>(handle->value);
    // Asks the concept table directly, so the owner and user ids get no special treatment here;
    // ResolveById is the one that honours them.
    return static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &nameId));
}

CONCEPT* MEMORY_PLUGIN_INTERFACE::ResolveById(const CONCEPT_HANDLE_t* handle)
{
    if (!handle || handle->kind != 1)
        return nullptr;
    MEMORY* memory = GetMemory();
    MEMORY_LOCK lock(memory);
    // This lookup answers the owner and user ids with the current owner and user before it turns
    // to the table.
    return memory->FindConceptByNameId(static_cast<uint32_t>(handle->value));
}

//-------------------------------------------------------------------------
// [SECTION] Locked operations
//-------------------------------------------------------------------------

void MEMORY_PLUGIN_INTERFACE::Delete(const CONCEPT_HANDLE_t* handle)
{
    // Taken before the handle is resolved, so no other thread holding the lock can remove the
    // element between lookup and destruction.
    MEMORY_LOCK lock(GetMemory());
    if (INTERFACEABLE* element = Resolve(handle))
        INTERFACEABLE::Destroy(element);
}

int32_t MEMORY_PLUGIN_INTERFACE::SetName(const CONCEPT_HANDLE_t* handle, const char* name)
{
    MEMORY_LOCK lock(GetMemory());
    CONCEPT* node = ResolveConcept(this, handle);
    // A handle that names nothing is reported as a failure, not as a rename.
    if (!node || !name)
        return 0;
    // Passing the name as an argument keeps percent signs in it from being read as format codes.
    node->SetName("%s", name);
    return 1;
}

void MEMORY_PLUGIN_INTERFACE::CreateRelation(const CONCEPT_HANDLE_t* s, const CONCEPT_HANDLE_t* l,
                                             const CONCEPT_HANDLE_t* t, const CONCEPT_HANDLE_t* p, float truth)
{
    MEMORY_LOCK lock(GetMemory());
    CONCEPT* subject = ResolveConcept(this, s);
    // Only the subject has to be a concept; link, target and fourth may be other elements, so they
    // skip the concept cast.
    INTERFACEABLE* link = Resolve(l);
    INTERFACEABLE* target = Resolve(t);
    INTERFACEABLE* fourth = Resolve(p);
    // The fourth element is not tested, since null is a valid empty P.
    if (subject && link && target)
        CONCEPT::CreateRelation(subject, link, target, fourth, truth, 0);
}

CONCEPT* MEMORY_PLUGIN_INTERFACE::CreateInstance(const CONCEPT_HANDLE_t* handle, int32_t instance)
{
    MEMORY* memory = GetMemory();
    MEMORY_LOCK lock(memory);
    CONCEPT* parent = ResolveConcept(this, handle);
    if (!parent)
        return nullptr;
    // The null name makes CreateConcept use the parent's name first; the child is then renamed,
    // for example to "Simu:person". A zero instance argument gives a plain child concept.
    CONCEPT* child = memory->CreateConcept(parent, nullptr, instance ? kInstanceFlags : 0, 1.0f);
    if (child) {
        const char* parentName = INTERFACEABLE::GetName(parent);
        child->SetName("Simu:%s", parentName ? parentName : "");
    }
    return child;
}

void MEMORY_PLUGIN_INTERFACE::SetPosition(const CONCEPT_HANDLE_t* handle, const CONCEPT_HANDLE_t* reference,
                                          const float position[3])
{
    MEMORY_LOCK lock(GetMemory());
    CONCEPT* node = ResolveConcept(this, handle);
    CONCEPT* origin = ResolveConcept(this, reference);
    MEMORY_DIALOG_SERVICES_t& services = GetMemoryDialogServices();
    // Without the service, or with any argument missing, the call does nothing and the caller is
    // not told.
    if (node && origin && position && services.setPosition3D)
        services.setPosition3D(node, origin, position);
}

void MEMORY_PLUGIN_INTERFACE::SetTextValue(const CONCEPT_HANDLE_t* handle, const char* text, uint32_t option)
{
    MEMORY* memory = GetMemory();
    MEMORY_LOCK lock(memory);
    CONCEPT* node = ResolveConcept(this, handle);
    MEMORY_DIALOG_SERVICES_t& services = GetMemoryDialogServices();
    // The category concept is looked up on each call and handed over without a null test.
    if (node && services.setTextValue)
        services.setTextValue(node, text, memory->GetAccessConcept(AX_nominalGR), option);
}

// Takes no lock here, because MEMORY::InputText takes it after its own quick checks.
int32_t MEMORY_PLUGIN_INTERFACE::InputText(const char* text)
{
    return GetMemory()->InputText(text);
}

//-------------------------------------------------------------------------
// [SECTION] Unlocked operations
//-------------------------------------------------------------------------

void MEMORY_PLUGIN_INTERFACE::SetPaused(int32_t paused)
{
    // The atomic operations change just the running bit, so changes made atomically to the other
    // flags at the same moment are not lost. The flag is set before the wake call, so the woken
    // thread finds the new state.
    MEMORY* memory = GetMemory();
    // The update thread reads the flag without the lock.
    if (paused)
        __atomic_fetch_and(&memory->internalFlags, ~kMemoryRunning, __ATOMIC_ACQ_REL);
    else
        __atomic_fetch_or(&memory->internalFlags, kMemoryRunning, __ATOMIC_ACQ_REL);
    // A paused memory's update thread sleeps until told.
    WakeMemoryUpdateThread(memory);
}

const char* MEMORY_PLUGIN_INTERFACE::PopOutput()
{
    MEMORY_IO_STATE& io = GetMemory()->io;
    // Null means that the list is empty; an output with empty text still comes back as a non-null
    // pointer.
    if (io.outputs.count == 0)
        return nullptr;
    STRING* oldest = io.outputs[0];
    // Removal keeps the order, so the next call finds the next oldest output at index 0.
    io.outputs.RemoveRangeOrdered(0, 1);
    // The answered text is the memory's: it stays valid until the next pop.
    io.popped.Assign(oldest->c_str(), -1);
    // The list held owned pointers, so the string is freed here, after its text has been copied
    // into popped.
    delete oldest;
    return io.popped.c_str();
}

// Null when no user is set. The lock is not taken, so the user can change after the call unless
// the caller holds it.
CONCEPT* MEMORY_PLUGIN_INTERFACE::GetUserConcept()
{
    MEMORY* memory = GetMemory();
    return memory->userAccess ? CONCEPT::GetInterface(memory->userAccess->Get()) : nullptr;
}

// Returning the previous callback lets the caller restore it later or call it from its own.
MEMORY_INPUT_CALLBACK MEMORY_PLUGIN_INTERFACE::ExchangeInputCallback(MEMORY_INPUT_CALLBACK callback)
{
    MEMORY_IO_STATE& io = GetMemory()->io;
    MEMORY_INPUT_CALLBACK previous = io.inputCallback;
    io.inputCallback = callback;
    return previous;
}

MEMORY_FOCUS_CALLBACK MEMORY_PLUGIN_INTERFACE::ExchangeFocusCallback(MEMORY_FOCUS_CALLBACK callback)
{
    MEMORY_IO_STATE& io = GetMemory()->io;
    MEMORY_FOCUS_CALLBACK previous = io.focusCallback;
    io.focusCallback = callback;
    return previous;
}

void* MEMORY_PLUGIN_INTERFACE::GetMemoryUiObject(const char* prefix)
{
    // The prefix may come from the network: the loader refuses any that
    // could name a library outside the program's folder.
    return LoadMemoryGuiObject(prefix, nullptr);
}

//-------------------------------------------------------------------------
// [SECTION] Input text
//-------------------------------------------------------------------------

int32_t MEMORY::InputText(const char* text)
{
    // Refused before the lock is taken, so empty lines cost no waiting. Just the first character
    // is tested: a text of blanks goes on.
    if (!text || !*text || *text == '\n')
        return 0;
    MEMORY_LOCK lock(this);
    // Speaker and listener are read under the lock; the speaker is null when no user is set, and
    // is passed on like that.
    CONCEPT* speaker = userAccess ? CONCEPT::GetInterface(userAccess->Get()) : nullptr;
    CONCEPT* listener = GetOwnerConcept();
    MEMORY_DIALOG_SERVICES_t& services = GetMemoryDialogServices();
    // A text such as " <A, B, C>" counts as notation, since leading blanks and tabs are skipped.
    // The fallback CreateRelationFromText receives the text alone, without speaker and listener.
    if (IsRelationNotation(text))
        return services.registerRelationSentence ? services.registerRelationSentence(this, text, speaker, listener)
                                                 : CreateRelationFromText(text);
    // The service's result is returned unchanged, so callers should test for non-zero and not for
    // 1.
    return services.registerDialogEvent ? services.registerDialogEvent(this, text, speaker, listener)
                                        : RegisterLeastDialogEvent(this, text, speaker, listener);
}
