#!/bin/sh
# probe.sh CASE.inc ACCURACY: builds scripts/longrun/probe.cpp with the case and runs it.
set -e
here=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
cp "$1" "$dir/case.inc"
g++ -O1 -g -std=c++20 -ffp-contract=off -DACCURACY="Unit($2)" -I"$here" -I"$dir" "$here/scripts/longrun/probe.cpp" -o "$dir/probe" \
  -no-pie -Wl,--whole-archive "$here/build-rel/libkessel_static.a" "$here/build-rel/libkesselhost_static.a" -Wl,--no-whole-archive \
  -lmpfr -lgmp -lpolyclipping -ldl -lpthread -lTKernel -lTKMath -lTKG2d -lTKG3d -lTKGeomBase -lTKBRep -lTKGeomAlgo -lTKTopAlgo -lTKPrim -lTKBO -lTKBool -lTKMesh -lTKShHealing -lTKFillet -lTKOffset
"$dir/probe"
rm -rf "$dir"
