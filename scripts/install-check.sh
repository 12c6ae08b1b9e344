#!/usr/bin/env bash
# Builds the library as a user would (plain Release, no tests, no benchmarks,
# GoogleTest and Google Benchmark hidden from CMake), installs it into a
# temporary prefix, and proves the installation works:
#   - both libraries carry a versioned SONAME, every installed header finds
#     the headers it includes inside the prefix;
#   - examples/first-program builds through find_package(kessel 0.1) and runs
#     (a block file written and read back, an R-tree search);
#   - examples/first-design (the least product design) builds through
#     find_package(kessel 0.1), saves a project, reopens it and compares;
#   - examples/solve (the least product that solves) builds through
#     find_package(kessel 0.1), solves a sweep on the installed kessel-engine
#     and again distributed over mpirun, and reads the results back; it
#     refuses a folder holding files it did not make (also one holding only
#     a settings.txt of the user's) and leaves it as it was;
#   - examples/export writes a GDSII file, which KLayout reads back, and a
#     coupling-data file;
#   - examples/pkg-config builds through pkg-config and runs;
#   - every C++ block of the README and of docs/ builds against the
#     installation (scripts/check-snippets.py);
#   - the installed kessel-demo runs.
# Run by scripts/test.sh; alone: bash scripts/install-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${KESSEL_INSTALL_BUILD_DIR:-build-install}
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)

fail() {
  echo "install-check: $*" >&2
  exit 1
}

# Compiled in batches (a unity build) so that the whole test command fits a
# two-core machine; the installed files are the same.
cmake -S . -B "$build" "${gen[@]}" --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON \
  -DKESSEL_TESTS=OFF -DKESSEL_BENCH=OFF -DKESSEL_DEMO=ON -DKESSEL_SANITIZE=OFF \
  -DCMAKE_INSTALL_LIBDIR=lib \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build "$build" -j "${KESSEL_JOBS:-$(nproc)}"

work=$(mktemp -d "${TMPDIR:-/tmp}/kessel-install-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
work=$(cd "$work" && pwd -P)
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "install-check: installed into $prefix"

# Libraries: lib<name>.so -> lib<name>.so.<major>.<minor> (the SONAME) -> the file.
for lib in kessel kesselhost; do
  [ -e "$prefix/lib/lib$lib.so" ] || fail "lib$lib.so is not installed"
  soname=$(readelf -d "$prefix/lib/lib$lib.so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
  [[ $soname =~ ^lib$lib\.so\.[0-9]+\.[0-9]+$ ]] || fail "lib$lib.so has the SONAME '$soname'"
  [ -e "$prefix/lib/$soname" ] || fail "$soname is not installed"
done

# Headers: the repository's include paths, no tests, and nothing that includes
# a header left behind. Only the library's own source folders: a demo output
# folder or anything else at the top of the checkout stays out.
inc=$prefix/include/kessel
folders=$(cd "$inc" && ls -d -- */ | tr -d / | LC_ALL=C sort | tr '\n' ' ')
[ "$folders" = "EMCoreInterfaces containers emkern geometry3dutils geomkernel host kessel math plinthutils " ] ||
  fail "include/kessel holds other folders than the library's own: $folders"
[ -x "$prefix/bin/kessel-engine" ] || fail "kessel-engine is not installed with the library"
for h in kessel/solution/SampleEngineData.h kessel/solvesetup/SweepSetup.h math/geometry/Box.h math/geometry/rtree/RTree.h containers/AvlTree.h host/plinth/Block.h kessel/KesselInit.h; do
  [ -f "$inc/$h" ] || fail "$h is not installed under include/kessel"
done
if find "$inc" -name '*_test*' -o -name '*.hxx' | grep -q .; then
  fail "test or private headers installed: $(find "$inc" -name '*_test*' -o -name '*.hxx' | head -3)"
fi
missing=$(cd "$inc" && grep -roE '^#include "[^"]+"' . | sed 's/:#include "\(.*\)"$/ \1/' |
  while read -r file h; do [ -f "$h" ] || [ -f "$(dirname "$file")/$h" ] || echo "$file: $h"; done)
[ -z "$missing" ] || fail "installed headers include headers that are not installed: $missing"

[ -f "$prefix/lib/cmake/kessel/kesselConfigVersion.cmake" ] || fail "no CMake package version file"
[ -f "$prefix/lib/pkgconfig/kessel.pc" ] || fail "no kessel.pc"

# The find_package consumer, configured against the prefix only.
cmake -S examples/first-program -B "$work/first-program" "${gen[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/first-program" >/dev/null
(cd "$work" && ./first-program/first-program "$work/port.txt") || fail "first-program failed"
grep -q "^\$begin 'Port'" "$work/port.txt" || fail "first-program wrote no block file"

# The least product design (examples/first-design, docs/first-design.md):
# derive, register, create, save, reopen, compare.
cmake -S examples/first-design -B "$work/first-design" "${gen[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/first-design" >/dev/null
(cd "$work" && KESSEL_SETTINGS_DIR=$work/settings ./first-design/first-design "$work/antenna.kproj") >"$work/first-design.log" ||
  fail "first-design failed"
cat "$work/first-design.log"
[ -s "$work/antenna.kproj" ] || fail "first-design saved no project"
# The project is named after its file, and so is its results folder.
grep -qxF "project \"antenna\", results folder $work/antenna.kresults" "$work/first-design.log" ||
  fail "first-design's project is not named after its file antenna.kproj"
[ -d "$work/antenna.kresults" ] && [ ! -e "$work/FirstProject.kresults" ] ||
  fail "first-design's results folder is not antenna.kresults"

# The examples run with a settings folder of their own, never the user's.
# The least product that solves (examples/solve, docs/solving.md): a local
# solve on the installed engine, then the sweep over two mpirun machines,
# then the sweep stopped cleanly, which must end as stopped.
cmake -S examples/solve -B "$work/solve" "${gen[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/solve" >/dev/null
(cd "$work" && KESSEL_SETTINGS_DIR=$work/settings ./solve/solve "$work/solve-out") >"$work/solve.log" 2>&1 ||
  { tail -20 "$work/solve.log" >&2; fail "examples/solve failed"; }
grep -q "^solved: 5 frequencies" "$work/solve.log" || fail "examples/solve did not solve its sweep"
grep -q "^distributed: 5 frequencies on 2 machines" "$work/solve.log" || fail "examples/solve did not distribute its sweep"
grep -q "^stopped: [0-9]* of 5 frequencies solved; not solved: Freq_" "$work/solve.log" ||
  fail "examples/solve did not report its stopped sweep as stopped"
[ -f "$work/solve-out/Patch.kresults/Patch/Setup1/Sweep1/freq_4.result" ] || fail "examples/solve left no results"
# The example deletes nothing it did not make: a folder holding other files
# (here its own build folder, the program among them) is refused untouched;
# its own folder of the run above is taken again.
before=$(cd "$work/solve" && find . | LC_ALL=C sort | md5sum)
if (cd "$work/solve" && KESSEL_SETTINGS_DIR=$work/settings ./solve .) >"$work/solve-refused.log" 2>&1; then
  fail "examples/solve took a folder holding files it did not make"
fi
grep -q "that this program did not make; nothing in it was changed" "$work/solve-refused.log" ||
  { cat "$work/solve-refused.log" >&2; fail "examples/solve refused its folder without saying why"; }
[ "$(cd "$work/solve" && find . | LC_ALL=C sort | md5sum)" = "$before" ] && [ -x "$work/solve/solve" ] ||
  fail "examples/solve changed a folder it refused"
mkdir -p "$work/solve-again" && : >"$work/solve-again/keep.txt"
(cd "$work" && KESSEL_SETTINGS_DIR=$work/settings ./solve/solve "$work/solve-again") >/dev/null 2>&1 &&
  fail "examples/solve took a folder holding keep.txt"
[ -f "$work/solve-again/keep.txt" ] || fail "examples/solve deleted keep.txt"
# Its mark decides, not the names it writes: a folder holding only a user's
# settings.txt (a name the example writes too) is refused, exit code 1 and
# the file named, and the file is left as it was, byte for byte.
mkdir -p "$work/solve-settings"
printf '# my own settings\nMode=2\n' >"$work/solve-settings/settings.txt"
cp "$work/solve-settings/settings.txt" "$work/settings.txt.before"
rc=0
(cd "$work" && KESSEL_SETTINGS_DIR=$work/settings ./solve/solve "$work/solve-settings") >"$work/solve-settings.log" 2>&1 ||
  rc=$?
[ "$rc" -eq 1 ] || { cat "$work/solve-settings.log" >&2; fail "examples/solve answered $rc for a folder holding a user's settings.txt"; }
grep -qF "holds 'settings.txt' that this program did not make; nothing in it was changed" "$work/solve-settings.log" ||
  { cat "$work/solve-settings.log" >&2; fail "examples/solve refused a folder holding settings.txt without naming it"; }
if [ "$(ls -A "$work/solve-settings")" != "settings.txt" ] ||
  ! cmp -s "$work/solve-settings/settings.txt" "$work/settings.txt.before"; then
  fail "examples/solve changed a folder holding a user's settings.txt"
fi
(cd "$work" && KESSEL_SETTINGS_DIR=$work/settings ./solve/solve "$work/solve-out") >"$work/solve.log" 2>&1 ||
  { tail -20 "$work/solve.log" >&2; fail "examples/solve did not take its own folder again"; }

# GDSII and coupling data (examples/export, docs/exports.md); KLayout reads
# the stream back.
cmake -S examples/export -B "$work/export" "${gen[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/export" >/dev/null
(cd "$work" && ./export/export "$work/export-out") || fail "examples/export failed"
klayout -b -r "$root/examples/export/read-back.py" -rd gds="$work/export-out/layout.gds" >"$work/klayout.log" 2>&1 ||
  { cat "$work/klayout.log" >&2; fail "KLayout does not read the GDSII file of examples/export"; }
cat "$work/klayout.log"
grep -q "^layer 10: 1 polygon(s)" "$work/klayout.log" || fail "KLayout finds no pad on layer 10"
grep -q "^layer 20: 2 polygon(s)" "$work/klayout.log" || fail "KLayout finds no trace and patch on layer 20"
grep -q "substrate" "$work/export-out/coupling.xml" 2>/dev/null || fail "examples/export wrote no coupling-data file"

# The pkg-config consumer.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ "$(pkg-config --modversion kessel)" ] || fail "pkg-config does not know kessel"
# shellcheck disable=SC2046
c++ "$root/examples/pkg-config/geometry.cpp" $(pkg-config --cflags --libs kessel) \
  -Wl,-rpath,"$(pkg-config --variable=libdir kessel)" -o "$work/geometry" || fail "the pkg-config consumer does not build"
"$work/geometry" || fail "the pkg-config consumer failed"

# Every C++ block of the README and of docs/.
python3 "$root/scripts/check-snippets.py" --prefix "$prefix" --work "$work/snippets" ||
  fail "C++ blocks of the README or docs/ do not build against the installation"

# The installed demo, with its own settings folder.
KESSEL_SETTINGS_DIR=$work/settings "$prefix/bin/kessel-demo" --out "$work/demo-out" >"$work/demo.log" 2>&1 ||
  { tail -20 "$work/demo.log" >&2; fail "the installed kessel-demo failed"; }
grep -q "dlopen $prefix/lib/" "$work/demo.log" || fail "the installed demo did not load the installed library"

echo "install-check: installation, examples (first program, first design, solve, export, pkg-config), snippets and the installed demo all work"
