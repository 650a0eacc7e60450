// A spread of a generated table's rows. An exhaustive oracle over generated
// data (every form of every verb, every noun and adjective of the
// dictionary) checks the data whole in the optimised tree; under the
// sanitizers, which look for faults of memory and of undefined behaviour,
// it runs over a spread of its rows instead: the first few rows of each
// kind, a row's kind being what decides the way the code takes for it (its
// paradigm, its ending, whether another word has the same text). The kinds
// are read from the data, never from the result of the code under test.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// True when every row of a generated table is run: in every tree but the
// sanitizers' (BREVANTA_WHOLE_TABLES=1 in the environment runs them whole
// there too).
bool RunsWholeTables();

class ROW_SPREAD {
  public:
    // perKind: how many rows of each kind are taken.
    explicit ROW_SPREAD(int32_t perKind = 3) : perKind_(perKind), whole_(RunsWholeTables()) {}

    // True when the row of that kind is run: every row of a whole table,
    // else the first perKind rows of each kind.
    bool Take(const std::string& kind)
    {
        int32_t& seen = kinds_[kind];
        ++seen;
        return whole_ || seen <= perKind_;
    }

    bool Whole() const { return whole_; }
    // The number of kinds met.
    size_t Kinds() const { return kinds_.size(); }

  private:
    int32_t perKind_;
    bool whole_;
    std::map<std::string, int32_t> kinds_;
};
