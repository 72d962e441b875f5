#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
# Line tables only (-g1): sanitizer reports keep their function, file and line, at a quarter less CPU.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTARO_SANITIZE=ON -DVELTARO_TESTS=ON \
    -DVELTARO_UNITY_BUILD=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1
# Three jobs to four cores: with every core busy, page faults and thread switches cost more CPU for no gain in
# time. On 8 cores, 6 compiles at once took 211 s and 1 263 s of CPU, 8 at once 211 s and 1 450 s; 6 test classes
# at once 296 s and 1 437 s, 8 at once 290 s and 1 884 s.
jobs=$(($(nproc) * 3 / 4))
((jobs >= 2)) || jobs=2
cmake --build build-test -j "$jobs"
cd build-test
ctest --output-on-failure -j "$jobs" --timeout 1200
