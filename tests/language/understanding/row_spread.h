// A spread of a generated table's rows. An exhaustive oracle over generated
// data (every form of every verb, every noun and adjective of the
// dictionary) checks the data whole in the optimised tree; under the
// sanitizers, which look for faults of memory and of undefined behaviour,
// it runs over a spread of its rows instead: the first few rows of each
// kind, a row's kind being what decides the way the code takes for it (its
// paradigm, its ending, whether another word has the same text). The kinds
// are read from the data, never from the result of the code under test.
// A row whose reading leans on what an earlier row left in the memory (a
// noun's base, made for its plural or feminine read before it) runs with
// those rows (Join).
//
// A score over the table (the share of rows read right) is counted with
// each row run standing for the rows of its kind (Weight): over the whole
// table every weight is 1 and the score is the table's own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// True when every row of a generated table is run: in every tree but the
// sanitizers' (BREVANTA_WHOLE_TABLES=1 in the environment runs them whole
// there too).
bool RunsWholeTables();

class ROW_SPREAD {
  public:
    // perKind: how many rows of each kind are run.
    explicit ROW_SPREAD(int32_t perKind = 3) : perKind_(perKind), whole_(RunsWholeTables()) {}

    // First pass: each row's kind, every row of the table.
    void Count(const std::string& kind) { ++kinds_[kind].rows; }

    // Second pass, in the same order: true when the row is run (every row
    // of a whole table, else the first perKind rows of its kind).
    bool Take(const std::string& kind)
    {
        KIND& k = kinds_[kind];
        ++k.taken;
        return whole_ || k.taken <= perKind_;
    }

    // A row that Take left out, run beside a row taken: it counts among the
    // rows of its kind that are run. Every Join comes before the first
    // Weight.
    void Join(const std::string& kind) { ++kinds_[kind].joined; }

    // How many of the table's rows a row of that kind stands for.
    double Weight(const std::string& kind) const
    {
        const auto k = kinds_.find(kind);
        if (whole_ || k == kinds_.end())
            return 1.0;
        return static_cast<double>(k->second.rows) / (std::min(k->second.rows, perKind_) + k->second.joined);
    }

    // The rows to run, in the table's order, each row given as its key and
    // its kind: the rows Take takes, then the rows that `with` names for the
    // key of a row taken (their indexes), joined to it. Counts every row;
    // a whole table runs them all.
    std::vector<bool> Choose(const std::vector<std::pair<const std::string*, std::string>>& rows,
                             const std::map<std::string, std::vector<size_t>>& with);

    bool Whole() const { return whole_; }
    // The number of kinds met.
    size_t Kinds() const { return kinds_.size(); }

  private:
    struct KIND {
        int32_t rows = 0;
        int32_t taken = 0;
        int32_t joined = 0;
    };
    int32_t perKind_;
    bool whole_;
    std::map<std::string, KIND> kinds_;
};
