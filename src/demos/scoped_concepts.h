// The relation tests' throw-away concepts: constructed on the memory, named,
// never entered in its tables (identifier -1, not memory-owned), and
// destroyed in the reverse order of their construction with the scope,
// taking their relations with them.
#pragma once

#include "memory/model/concept.h"
#include "memory/model/memory.h"

#include <memory>
#include <vector>

class SCOPED_CONCEPTS {
public:
    explicit SCOPED_CONCEPTS(MEMORY* memory) : memory_(memory) {}
    ~SCOPED_CONCEPTS()
    {
        while (!concepts_.empty())
            concepts_.pop_back();
    }
    SCOPED_CONCEPTS(const SCOPED_CONCEPTS&) = delete;
    SCOPED_CONCEPTS& operator=(const SCOPED_CONCEPTS&) = delete;

    // A new concept of that name with these concept flags set.
    CONCEPT* Make(const char* name, uint32_t flags = 0)
    {
        concepts_.push_back(std::make_unique<CONCEPT>(static_cast<vMEMORY*>(memory_)));
        CONCEPT* node = concepts_.back().get();
        node->SetName("%s", name);
        node->conceptFlags |= flags;
        return node;
    }

private:
    MEMORY* memory_;
    std::vector<std::unique_ptr<CONCEPT>> concepts_;
};
