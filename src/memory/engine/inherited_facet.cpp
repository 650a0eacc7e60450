// The depth-first search for an inherited attachment, with an explicit stack.
#include "memory/engine/inherited_facet.h"

#include "core/dyn_array.h"

// Tries node itself first, then walks its plain parents with a stack of frames, each holding a
// concept and the position reached in its relation array. A parent whose lookup answers ends the
// walk; otherwise it is pushed, so its own parents are tried before its siblings. The searched
// list is shared by the whole walk, so a concept reached by two paths is looked up once.
void* FindInheritedFacet(CONCEPT* node, CONCEPT* cls, void* (*lookup)(CONCEPT*))
{
    if (!node || !lookup)
        return nullptr;
    if (void* own = lookup(node))
        return own;
    struct FRAME {
        CONCEPT* node;
        int32_t next; // index in node's relation array
    };
    DYN_ARRAY<FRAME> stack;
    DYN_ARRAY<CONCEPT*> searched;
    *stack.Push() = {node, 0};
    *searched.Push() = node;
    while (stack.count > 0) {
        FRAME& top = stack[stack.count - 1];
        CONCEPT* current = top.node;
        CONCEPT* parent = nullptr;
        // NextSubjectEnd advances the index kept in the frame, so once a parent's branch is
        // exhausted the scan resumes at the entry after it.
        while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(current, &top.next)) {
            if (!IsPlainParentEntry(current, entry))
                continue;
            CONCEPT* candidate = CONCEPT::Cast(entry->relation->data.T);
            if (!candidate || (cls && !CONCEPT::IsA(candidate, cls)))
                continue;
            bool seen = false;
            for (CONCEPT* done : searched)
                seen = seen || done == candidate;
            if (!seen) {
                parent = candidate;
                break;
            }
        }
        if (!parent) {
            stack.count -= 1;
            continue;
        }
        if (void* found = lookup(parent))
            return found;
        *searched.Push() = parent;
        *stack.Push() = {parent, 0};
    }
    return nullptr;
}
