#!/usr/bin/env bash
# Installs what is missing, builds the test build (warnings as errors, AddressSanitizer and
# UBSan) and the Release build (warnings as errors), runs every test with CTest, runs the
# engine's tests again under ThreadSanitizer, then runs each libFuzzer target for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test

JOBS=${JOBS:-2}
FUZZ_SECONDS=${FUZZ_SECONDS:-15}

# Line tables only (-g1): the sanitizers' reports name file and line, and the debug information
# of full -g (types, locals) only lengthen the build and the link: nothing in the run reads them.
# The benchmark drivers are built once, in the optimised build below, where they are used.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DTSPOT_SANITIZE=ON -DTSPOT_WERROR=ON -DTSPOT_TESTS=ON \
  -DTSPOT_BENCH=OFF >/dev/null
cmake --build build-test -j"$JOBS"

# The optimised build as it ships: GCC warns of more at -O3 (it sees across inlined calls), so
# the programs and their window module are built warning-free too. The test programs are built
# (and run) in the test build above only, which keeps the whole run short on two cores.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_WERROR=ON \
  -DTSPOT_TESTS=OFF >/dev/null
cmake --build build-release -j"$JOBS"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test -j"$JOBS" --output-on-failure --timeout 300

# Data races: the engine's walk, comparison workers and cache writer share data between
# threads. Its test program again, in a build of its own under ThreadSanitizer, at -O1 with
# line tables only: enough for the race reports' file and line, and quicker to build than -O2 -g.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSPOT_TESTS=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DTSPOT_GUI=OFF -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
  >/dev/null
cmake --build build-tsan -j"$JOBS" --target tspot_engine_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/tests/engine/tspot_engine_tests \
  --gtest_brief=1

# Fuzzing: a separate clang build of only the parsers that take outside input.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTSPOT_FUZZ_ONLY=ON -DTSPOT_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$JOBS"
for f in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/$name"
  [ -d "$seeds" ] || seeds=""
  echo "fuzzing $name for ${FUZZ_SECONDS}s"
  "$f" -max_total_time="$FUZZ_SECONDS" -max_len=65536 -rss_limit_mb=2048 "$corpus" $seeds \
    >"build-fuzz/$name.log" 2>&1 || { tail -50 "build-fuzz/$name.log"; exit 1; }
done
echo "all tests passed"
