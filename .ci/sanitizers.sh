#!/usr/bin/env bash
# Builds the logic (Qt Core only) and its tests with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitizers, and runs them. Exits non-zero on any fault.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-sanitizers
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DORV_WERROR=ON -DORV_LOGIC_ONLY=ON -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags"
cmake --build "$build"

# allocator_may_return_null: a failed allocation is std::bad_alloc, as without ASan, which the
# reading of a file too large for memory reports.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
