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
expect blocked-command-file 1 "cannot write .*command-demo.txt: Is a directory" -- --out "$scratch/blocked"
if grep -q "written to command-demo.txt" "$scratch/blocked-command-file.out"; then
  echo "blocked-command-file: a failed write is reported as written"; status=1
fi
if [ "$(grep -c "cannot write" "$scratch/blocked-command-file.err")" != 1 ]; then
  echo "blocked-command-file: the failed write is not said exactly once:"; cat "$scratch/blocked-command-file.err"; status=1
fi
# The picture and the log cannot be written: each says which file and why.
mkdir -p "$scratch/blocked-svg/arc-polygons.svg" "$scratch/blocked-log/kessel-demo.log"
expect blocked-svg 1 "cannot write .*arc-polygons.svg: Is a directory" -- --out "$scratch/blocked-svg"
expect blocked-log 1 "cannot write .*kessel-demo.log: Is a directory" -- --out "$scratch/blocked-log"
# An option where a value belongs: refused, and no folder named after it.
(cd "$scratch" && "$demo" --out --bogus >out-then-option.out 2>out-then-option.err)
if [ $? != 2 ] || ! grep -q -- "--out needs a value, not the option '--bogus'" "$scratch/out-then-option.err"; then
  echo "out-then-option: not refused:"; cat "$scratch/out-then-option.err"; status=1
fi
if [ -e "$scratch/--bogus" ]; then
  echo "out-then-option: a folder named --bogus was made"; status=1
fi
# A settings file of a newer version: the run count is not kept, the run goes
# on, and the file is left as it was.
mkdir -p "$scratch/newer-settings"
printf "\$begin 'KesselSettings'\n\tVersion=9\n\$end 'KesselSettings'\n" >"$scratch/newer-settings/desktop-settings.txt"
cp "$scratch/newer-settings/desktop-settings.txt" "$scratch/newer-settings.orig"
saved=$KESSEL_SETTINGS_DIR
export KESSEL_SETTINGS_DIR="$scratch/newer-settings"
expect newer-settings 0 "warning: the run count is not kept" -- --out "$scratch/newer"
export KESSEL_SETTINGS_DIR="$saved"
if ! cmp -s "$scratch/newer-settings/desktop-settings.txt" "$scratch/newer-settings.orig"; then
  echo "newer-settings: the newer settings file was changed"; status=1
fi
expect missing-library 1 "cannot load the library" -- --out "$scratch/nolib" --lib "$scratch/no-such-lib.so"
# No mpirun on the PATH: the distributed step says the launcher was not found
# and where it was looked for; no assertion, which is for faults of the program.
mkdir -p "$scratch/empty-bin"
PATH="$scratch/empty-bin" "$demo" --out "$scratch/no-mpirun" >"$scratch/no-mpirun.out" 2>"$scratch/no-mpirun.err"
got=$?
want="The distributed simulation could not be started. The launcher 'mpirun' was not found on the PATH ($scratch/empty-bin)."
if [ "$got" != 1 ] || ! grep -qF -- "$want" "$scratch/no-mpirun.err"; then
  echo "no-mpirun: exit $got, or standard error lacks \"$want\":"; cat "$scratch/no-mpirun.err"; status=1
fi
if grep -q "assertion failed" "$scratch/no-mpirun.err"; then
  echo "no-mpirun: a missing launcher is reported as an assertion:"; cat "$scratch/no-mpirun.err"; status=1
fi
exit $status
