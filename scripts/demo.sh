#!/usr/bin/env bash
# Builds the library and runs the demonstration; extra arguments go to kessel-demo
# and relative paths in them (--out DIR) are taken from the caller's folder.
# KESSEL_JOBS sets the number of compilers run at once (default: the number of
# processors), as for scripts/test.sh.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${KESSEL_BUILD_DIR:-build}
jobs=${KESSEL_JOBS:-$(nproc)}
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs" --target kessel-demo kessel
demo=$(cd "$build/demo" && pwd -P)/kessel-demo
cd "$caller"
exec "$demo" "$@"
