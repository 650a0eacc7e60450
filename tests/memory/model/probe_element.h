// Test elements with chosen similarity, comparison and description, for the
// cluster and similarity tests: two types registered at run time, held in no
// memory table, so tests give them back to their pool themselves.
#pragma once

#include "memory/model/element_create.h"
#include "memory/model/interfaceable.h"

// Each KIND is a class of its own with its own type descriptor, so tests can mix elements of two
// types that behave alike. The overrides return the values a test has put in the fields, or count
// and record the calls made on them.
template <int KIND>
struct PROBE : INTERFACEABLE {
    float similarity = 0.0f;
    float comparison = -1.0f;
    const char* description = kNoDescription;
    int merges = 0;
    int clusterChanges = 0;
    int created = 0;

    explicit PROBE(vMEMORY* owner) : INTERFACEABLE(owner) {}

    static TYPE_DESC* Type()
    {
        // A function-local static registers the type on the first call only; later calls return
        // the same descriptor.
        static TYPE_DESC* desc = RegisterType(
            nullptr, {KIND == 0 ? "TEST_PROBE_A" : "TEST_PROBE_B", TYPE_KIND_POOLED_ELEMENT,
                      static_cast<int32_t>(sizeof(PROBE)), DestroyPooled<PROBE>, ConstructInStorage<PROBE>, nullptr,
                      nullptr, nullptr});
        return desc;
    }
    static PROBE* Make(vMEMORY* memory) { return CreateElement<PROBE>(Type(), memory); }
    static void Free(INTERFACEABLE* element)
    {
        // Goes through the type's destroy hook, which gives the element back to its pool. Null is
        // ignored.
        if (element)
            Type()->destroyHook(Type(), element);
    }

    TYPE_DESC* GetType() const override { return Type(); }
    void MergeFrom(INTERFACEABLE* other) override
    {
        (void)other;
        ++merges;
    }
    void OnClusterChanged() override { ++clusterChanges; }
    float Similarity(INTERFACEABLE* other, uint32_t mode) override
    {
        (void)other;
        // Keeps the mode of the latest call, so a test can check what the caller passed on.
        lastMode = mode;
        return similarity;
    }
    float Compare(INTERFACEABLE* other, uint32_t mode) override
    {
        (void)other;
        (void)mode;
        return comparison;
    }
    const char* GetDescription() const override { return description; }
    void OnParentDetached(INTERFACEABLE* formerParent) override { lastDetached = formerParent; }
    INTERFACEABLE* lastDetached = nullptr;
    // Holds all bits set until Similarity is first called.
    uint32_t lastMode = 0xFFFFFFFFu;
};

using PROBE_A = PROBE<0>;
using PROBE_B = PROBE<1>;
