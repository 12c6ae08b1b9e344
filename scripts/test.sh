#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan, warnings as errors, and
# runs every test, then installs a plain build into a temporary prefix and
# builds and runs the consumers under examples/ against it
# (scripts/install-check.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${KESSEL_TEST_BUILD_DIR:-build-asan}
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Debug -DKESSEL_SANITIZE=ON -DKESSEL_BENCH=OFF -DKESSEL_WERROR=ON
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 1800)
bash scripts/install-check.sh
