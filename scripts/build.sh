#!/usr/bin/env bash
# Configures and builds one tree.
#   scripts/build.sh [release|asan|tsan] [target...]   (default: release, every target)
# release: build/       g++, optimised (-O2) with line tables and assertions, benchmarks included
# asan:    build-asan/  clang, AddressSanitizer and UndefinedBehaviorSanitizer at -O1 (assertions
#                       on, line tables for the reports), no benchmarks; the libFuzzer programs
#                       of fuzz/ as well, the libraries instrumented for their coverage
# tsan:    build-tsan/  ThreadSanitizer at -O1 (assertions on, line tables), no benchmarks;
#                       not part of scripts/test.sh, build the thread tests' targets by name
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
jobs=${BREVANTA_JOBS:-$(nproc)}
targets=()

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

generator=()
if command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi

case "$kind" in
  release)
    dir=build
    # Line tables (-g1) are what backtraces and profiles read; the variables'
    # locations of -g cost compile time and nothing here reads them.
    opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANTA_SANITIZE=OFF -DBREVANTA_BENCH=ON
          "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1")
    ;;
  asan)
    dir=build-asan
    # clang: its sanitizers and libFuzzer in one tree, and it compiles the
    # instrumented test programs faster than g++ does.
    opts=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
          -DBREVANTA_SANITIZE=ON -DBREVANTA_FUZZ=ON -DBREVANTA_BENCH=OFF
          "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1")
    ;;
  tsan)
    dir=build-tsan
    opts=(-DCMAKE_BUILD_TYPE=Debug -DBREVANTA_TSAN=ON -DBREVANTA_BENCH=OFF
          "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1")
    ;;
  *)
    echo "usage: $0 [release|asan|tsan] [target...]" >&2
    exit 2
    ;;
esac

shift || true
for t in "$@"; do targets+=(--target "$t"); done

# A tree configured earlier for another compiler (the sanitizer tree was
# once built with g++) starts afresh: CMake keeps a tree's first compiler.
want_cxx=
for o in "${opts[@]}"; do
  case "$o" in -DCMAKE_CXX_COMPILER=*) want_cxx=${o#-DCMAKE_CXX_COMPILER=} ;; esac
done
if [ -n "$want_cxx" ] && [ -f "$dir/CMakeCache.txt" ]; then
  had_cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")
  case "$(basename "${had_cxx:-none}")" in
    "$want_cxx"|"$want_cxx"-[0-9]*) ;;
    *)
      echo "$dir was configured for ${had_cxx:-another compiler}: configuring it afresh for $want_cxx"
      rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
      ;;
  esac
fi

cmake -S . -B "$dir" "${generator[@]}" "${launcher[@]}" "${opts[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "${targets[@]}"
