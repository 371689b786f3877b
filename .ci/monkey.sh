#!/usr/bin/env bash
# Random input for both programs: builds them with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-monkey and drives each on an X display of its own with
# seeded random keys, text, clicks, drags, pastes and window closes (tests/monkey/monkey.py).
#   ORV_MONKEY_SECONDS  seconds for each program (75 by default)
#   ORV_MONKEY_SEED     the seed to replay; a random one is printed otherwise
# Exits non-zero on a sanitizer report, a crash or a hang; the scratch folder of the run that
# found it is kept and named.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-monkey
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
seconds="${ORV_MONKEY_SECONDS:-75}"
seed="${ORV_MONKEY_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORV_WERROR=ON -DORV_WITH_TESTS=OFF -DORV_WITH_BENCH=OFF -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags"
# The programs, and their element tables, from which the run knows where to click.
cmake --build "$build" --target kardo orvello kardo_element_table orvello_element_table

echo "== random input, seed $seed, ${seconds}s for each program (replay: ORV_MONKEY_SEED=$seed)"
status=0
for program in kardo orvello; do
    # The system's Python: python3-xlib comes from the distribution's packages.
    tests/tools/with-x.sh /usr/bin/python3 tests/monkey/monkey.py --build "$build" \
        --program "$program" --seconds "$seconds" --seed "$seed" || status=1
done
exit "$status"
