#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan, warnings as errors, and
# runs every test (CTest sees each test case on its own), then installs a
# plain build into a temporary prefix and builds and runs the consumers under
# examples/ and the C++ snippets of the README and docs/ against it
# (scripts/install-check.sh). Ends with the ten slowest tests and the line
# "N passed, N failed" (the CTest tests and the installation check).
#
# The test build is made to fit a two-core machine: files are compiled in
# batches (a unity build), with line tables only for the sanitisers' reports,
# and each test program holds the libraries' objects itself, position-
# dependent, so that the ~1,500 test processes start in a fraction of the time
# a sanitised shared library takes to load (see cmake/Kessel.cmake).
#
# KESSEL_JOBS sets the number of compilers and of tests run at once (default:
# the number of processors).
set -uo pipefail
cd "$(dirname "$0")/.."
set -e
bash scripts/setup.sh
build=${KESSEL_TEST_BUILD_DIR:-build-asan}
jobs=${KESSEL_JOBS:-$(nproc)}
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Debug -DKESSEL_SANITIZE=ON -DKESSEL_BENCH=OFF -DKESSEL_WERROR=ON \
  -DCMAKE_UNITY_BUILD=ON -DKESSEL_STATIC_TESTS=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1
cmake --build "$build" -j "$jobs"
set +e
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
log=$build/ctest-output.txt
# Test cases have their own timeout (KESSEL_TEST_CASE_TIMEOUT); --timeout
# holds for the other tests (the demo, the shell and header checks).
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 1800) 2>&1 | tee "$log"
ctest_status=${PIPESTATUS[0]}
bash scripts/install-check.sh
install_status=$?

# The ten slowest tests, from CTest's own lines ("1/9 Test #3: name ...   Passed   1.23 sec").
echo
echo "The 10 slowest tests:"
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$log" | sort -rn | head -10 |
  awk '{ printf "  %8.2f s  %s\n", $1, $2 }'

summary=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\1 \2/p' "$log" | tail -1)
failed=${summary% *}
total=${summary#* }
if [ -z "$summary" ]; then
  failed=1
  total=1
fi
passed=$((total - failed))
if [ "$install_status" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
echo "$passed passed, $failed failed"
[ "$ctest_status" -eq 0 ] && [ "$install_status" -eq 0 ] && [ "$failed" -eq 0 ]
