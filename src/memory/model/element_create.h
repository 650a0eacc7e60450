// The generated family of every registered type: creation in a memory from
// the type's pool, destroy hooks, construction in a cell, and the casts.
//
// A creation pushes its type on the memory's construction stack, so that the
// INTERFACEABLE constructor marks the element memory-owned; nested creations
// push and pop their own types, so each constructor sees its own on top. The
// type lock is held only around the pool take, never across a constructor.
#pragma once

#include "memory/model/interfaceable.h"

#include <new>
#include <type_traits>
#include <utility>

// Creates a T in memory (null: a free-standing pooled instance). Null when the
// type was never registered or its pool cannot supply a cell (a failed
// registration must not turn into a crash at the first creation), and for an
// element whose owner or update cannot be named by a compact address.
template <typename T, typename... ARGS>
T* CreateElement(TYPE_DESC* desc, vMEMORY* memory, ARGS&&... args)
{
    if (!desc)
        return nullptr;
    if (memory)
        *memory->constructionStack.Push() = desc;
    void* cell = desc->Take();
    T* object = cell ? new (cell) T(memory, std::forward<ARGS>(args)...) : nullptr;
    if (memory)
        memory->constructionStack.count -= 1;
    if constexpr (std::is_base_of_v<INTERFACEABLE, T>) {
        // An element holds its owner and update as compact addresses (its
        // update is never null): one the table could not name is no element.
        if (object && ((memory && object->owner.compact == 0) || object->currentUpdate.compact == 0)) {
            object->~T();
            desc->Give(cell);
            return nullptr;
        }
    }
    if (object && memory) {
        if (TYPE_TABLE* table = memory->GetTableFor(desc))
            table->Add(object, 0);
    }
    return object;
}

// Destroy hook of pooled types: the destructor, then the cell back to the pool.
template <typename T>
void DestroyPooled(TYPE_DESC_BASE* type, void* object)
{
    if (!object)
        return;
    static_cast<T*>(object)->~T();
    type->Give(object);
}

// Destroy hook of types whose instances are heap copies.
template <typename T>
void DestroyHeapCopy(TYPE_DESC_BASE* type, void* object)
{
    (void)type;
    delete static_cast<T*>(object);
}

// Factory of a type: constructs one instance in storage.
template <typename T>
void* ConstructInStorage(void* storage, vMEMORY* owner)
{
    return new (storage) T(owner);
}

// Destroy hook of module (singleton) types: their deleting destructor.
template <typename T>
void DeleteSingleton(TYPE_DESC_BASE* type, void* object)
{
    (void)type;
    delete static_cast<T*>(object);
}

// Factory of module types: a temporary (not live) instance.
template <typename T>
void* ConstructTemporary(void* storage, vMEMORY* owner)
{
    (void)owner;
    return new (storage) T(vMEMORY::TEMPORARY_TAG{});
}
