#!/usr/bin/env bash
# Builds the library and runs the demonstration; extra arguments go to kessel-demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${KESSEL_BUILD_DIR:-build}
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target kessel-demo kessel
"$build/demo/kessel-demo" "$@"
