#!/usr/bin/env bash
# Installs what is missing, builds the program (and the data it reads at run
# time, none of the tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
echo "run.sh: building the program, the first time takes a few minutes"
scripts/build.sh release program
exec build/bin/brevanta "$@"
