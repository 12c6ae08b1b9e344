#!/bin/sh
# Failures of kessel-demo say why on standard error and exit non-zero.
#   demo_failures_test.sh <kessel-demo> <scratch folder>
demo=$1
scratch=$2
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
status=0

# expect <name> <expected exit> <text expected on stderr> -- <arguments...>
expect() {
  name=$1 code=$2 text=$3
  shift 4
  "$demo" "$@" >"$scratch/$name.out" 2>"$scratch/$name.err"
  got=$?
  if [ "$got" != "$code" ]; then
    echo "$name: exit $got, expected $code"; status=1
  fi
  if ! grep -q -- "$text" "$scratch/$name.err"; then
    echo "$name: standard error lacks '$text':"; cat "$scratch/$name.err"; status=1
  fi
}

expect empty-out 2 "--out needs a folder name" -- --out ""
expect unknown-argument 2 "unknown argument" -- --frobnicate
# The output folder exists as a file.
: >"$scratch/a-file"
expect out-is-a-file 1 "cannot .* the folder" -- --out "$scratch/a-file"
# command-demo.txt cannot be written: a folder of that name is in the way.
mkdir -p "$scratch/blocked/command-demo.txt"
expect blocked-command-file 1 "cannot write .*command-demo.txt" -- --out "$scratch/blocked"
if grep -q "written to command-demo.txt" "$scratch/blocked-command-file.out"; then
  echo "blocked-command-file: a failed write is reported as written"; status=1
fi
expect missing-library 1 "cannot load the library" -- --out "$scratch/nolib" --lib "$scratch/no-such-lib.so"
exit $status
