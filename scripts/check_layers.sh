#!/usr/bin/env bash
# Checks the order of building in src/: a folder includes only headers of
# itself and of the folders built before it, in the order of
# src/CMakeLists.txt's BREVANTA_FOLDERS (platform first, program last).
# Prints every include that reaches a folder built later, with its file and
# line, and exits 1 when there is one.
#
#   scripts/check_layers.sh [<source root>]   (default: src/ of this tree)
set -euo pipefail
root=${1:-"$(dirname "$0")/../src"}
cmake_list="$root/CMakeLists.txt"
[ -f "$cmake_list" ] || { echo "no $cmake_list" >&2; exit 2; }

# The folders in building order, as the build adds them.
folders=$(sed -nE 's/^set\(BREVANTA_FOLDERS (.*)\)$/\1/p' "$cmake_list")
[ -n "$folders" ] || { echo "no BREVANTA_FOLDERS in $cmake_list" >&2; exit 2; }

cd "$root"
grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.cpp' --include='*.h' --include='*.inl' . |
  awk -v folders="$folders" '
    BEGIN { n = split(folders, order, " ") }
    # The rank of the folder that holds a path (the longest folder that is a
    # prefix of it: language/ holds two folders of different ranks), or 0.
    function rank(path,   i, best, length_) {
      best = 0; length_ = 0
      for (i = 1; i <= n; ++i)
        if (index(path, order[i] "/") == 1 && length(order[i]) > length_) { best = i; length_ = length(order[i]) }
      return best
    }
    {
      file = $0; sub(/^\.\//, "", file); sub(/:.*/, "", file)
      line = $0; sub(/^[^:]*:/, "", line); number = line; sub(/:.*/, "", number)
      included = line; sub(/^[^"]*"/, "", included); sub(/".*/, "", included)
      own = rank(file); target = rank(included)
      if (own > 0 && target > own) {
        printf "%s:%s: %s includes \"%s\" of %s, built after it\n", file, number, order[own], included, order[target]
        bad = 1
      }
    }
    END { exit bad }'
