#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan, warnings as errors, and
# runs every test (CTest sees each test case on its own), then installs a
# plain build into a temporary prefix and builds and runs the consumers under
# examples/ and the C++ snippets of the README and docs/ against it
# (scripts/install-check.sh). The tests of engine runs, jobs and
# distributed solves run a second time under a $TMPDIR of 40 characters.
# Ends with the ten slowest tests and the line "N passed, N failed" (the
# CTest tests of both runs and the installation check).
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

# The tests of engine runs, jobs and distributed solves (the solution and
# engine test programs) once more under a $TMPDIR of 40 characters: they
# make run folders and sockets below it, and a socket's name holds only 107
# bytes, so nothing of theirs may depend on how long the temporary folder's
# path is.
long_log=$build/ctest-long-tmpdir-output.txt
: >"$long_log"
long_status=1
if long_tmp_base=$(mktemp -d /tmp/kessel-tmpdir-XXXXXX); then
  long_tmp=$long_tmp_base/$(printf '%*s' $((40 - ${#long_tmp_base} - 1)) '' | tr ' ' x)
  mkdir -p "$long_tmp"
  echo
  echo "Again with TMPDIR=$long_tmp (${#long_tmp} characters):"
  (cd "$build" && TMPDIR=$long_tmp ctest --output-on-failure -j "$jobs" --timeout 1800 \
    -R '^(solution_tests|engine_tests)\.') 2>&1 | tee "$long_log"
  long_status=${PIPESTATUS[0]}
  rm -rf "$long_tmp_base"
fi
bash scripts/install-check.sh
install_status=$?

# The ten slowest tests, from CTest's own lines ("1/9 Test #3: name ...   Passed   1.23 sec").
echo
echo "The 10 slowest tests:"
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$log" | sort -rn | head -10 |
  awk '{ printf "  %8.2f s  %s\n", $1, $2 }'

# CTest's "N% tests passed, F tests failed out of T" of a log as "F T"
# ("1 1" when it has none: the run itself failed).
counts() {
  local summary
  summary=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\1 \2/p' "$1" | tail -1)
  echo "${summary:-1 1}"
}
read -r failed total <<<"$(counts "$log")"
read -r long_failed long_total <<<"$(counts "$long_log")"
passed=$((total - failed + long_total - long_failed))
failed=$((failed + long_failed))
if [ "$install_status" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
echo "$passed passed, $failed failed"
[ "$ctest_status" -eq 0 ] && [ "$long_status" -eq 0 ] && [ "$install_status" -eq 0 ] && [ "$failed" -eq 0 ]
