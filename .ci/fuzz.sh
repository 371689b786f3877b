#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for a bounded time
# (ORV_FUZZ_SECONDS, 60 by default) from the committed seeds. Exits non-zero when a target
# finds a fault; the input that shows it is left in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
seconds="${ORV_FUZZ_SECONDS:-60}"

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORV_WERROR=ON -DORV_LOGIC_ONLY=ON -DORV_WITH_TESTS=OFF -DORV_WITH_PLAYER=OFF \
    -DORV_WITH_EDITOR=OFF -DORV_WITH_FUZZ=ON
cmake --build "$build" --target fuzz_cp932 fuzz_extractfield fuzz_quizindex

# A small quarantine: ASan's default one of 256 MiB, recycled across many allocation sizes,
# lets the resident size climb past 1 GiB within a minute.
export ASAN_OPTIONS="quarantine_size_mb=16:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p "$build/findings"
for target in cp932 extractfield quizindex; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    # Each byte of a quiz index input stands for up to 20 characters, and every marker in the
    # text is checked against a search of the whole text: shorter inputs, half the time.
    max_len=4096
    time=$seconds
    if [ "$target" = quizindex ]; then
        max_len=512
        time=$(((seconds + 1) / 2))
    fi
    echo "== fuzz_$target for ${time}s"
    "$build/fuzz/fuzz_$target" -max_total_time="$time" -max_len="$max_len" -timeout=10 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
        "$corpus" "fuzz/corpus/$target"
done
