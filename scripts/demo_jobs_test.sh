#!/bin/sh
# scripts/demo.sh builds with KESSEL_JOBS compilers when it is set, else one
# per processor, as scripts/test.sh does. cmake, nproc and dpkg-query are
# stand-ins here that record what they are asked: nothing is built.
#   demo_jobs_test.sh <scripts/demo.sh> <scratch folder>
script=$1
scratch=$2
rm -rf "$scratch" && mkdir -p "$scratch/bin" "$scratch/build/demo" || exit 1
status=0

cat >"$scratch/bin/cmake" <<'STUB'
#!/bin/sh
echo "$*" >>"$STUB_LOG"
STUB
cat >"$scratch/bin/nproc" <<'STUB'
#!/bin/sh
echo 7
STUB
cat >"$scratch/bin/dpkg-query" <<'STUB'
#!/bin/sh
echo "install ok installed"
STUB
cat >"$scratch/build/demo/kessel-demo" <<'STUB'
#!/bin/sh
echo "demo ran"
STUB
chmod +x "$scratch/bin/"* "$scratch/build/demo/kessel-demo"

# expect <name> <compilers expected> [KESSEL_JOBS value]
expect() {
  name=$1 want=$2
  log=$scratch/$name.log
  : >"$log"
  if [ $# -gt 2 ]; then
    out=$(KESSEL_JOBS=$3 STUB_LOG=$log KESSEL_BUILD_DIR=$scratch/build PATH="$scratch/bin:$PATH" bash "$script" 2>&1)
  else
    out=$(env -u KESSEL_JOBS STUB_LOG="$log" KESSEL_BUILD_DIR="$scratch/build" PATH="$scratch/bin:$PATH" bash "$script" 2>&1)
  fi
  case $out in
    *"demo ran"*) ;;
    *) echo "$name: the demo did not run: $out"; status=1 ;;
  esac
  build=$(grep -- "--build" "$log")
  case $build in
    *"-j $want "*) ;;
    *) echo "$name: built with '$build', expected -j $want"; status=1 ;;
  esac
}

expect jobs-given 3 3
expect jobs-default 7
exit $status
