// first-program: writes a block file, reads it back, and finds boxes in an
// R-tree; the smallest program that uses kessel's block store and 2-D geometry.
//
//   first-program [FILE]     (default: first-program-port.txt)
//
// Exits 0 when everything read back as written and the search found what it
// should, 1 (with the reason on stderr) otherwise.

#include <cstdio>
#include <vector>

#include "host/plinth/Block.h"
#include "host/plinth/BlockText.h"
#include "math/geometry/Box.h"
#include "math/geometry/rtree/RTGeometryAttrib.h"
#include "math/geometry/rtree/RTree.h"

namespace {

int Fail(const char* what, const AString& why = AString()) {
  std::fprintf(stderr, "first-program: %s %s\n", what, why.ToUtf8().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  AString path = argc > 1 ? AString(argv[1]) : AString("first-program-port.txt");

  // A block with a text, a double and a nested block, written as a file.
  io::CBlock port(L"Port");
  AString name = L"Port 1";
  double impedance = 50.0;
  io::DoDataExchange(port, false, L"Name", name);
  io::DoDataExchange(port, false, L"Impedance", impedance);
  io::CBlock outline(L"outline");
  double width = 0.1;
  io::DoDataExchange(outline, false, L"Width", width);
  io::DoDataExchange(port, false, L"outline", outline);
  AString why;
  if (!io::WriteBlockFile(path, port, &why)) return Fail("cannot write the block file:", why);

  // Read back: the same block, value for value.
  io::CBlock back;
  if (io::ReadBlockFile(path, back, &why) < 0) return Fail("cannot read the block file:", why);
  AString nameBack;
  double impedanceBack = 0.0;
  if (io::DoDataExchange(back, true, L"Name", nameBack) != io::k_Read ||
      io::DoDataExchange(back, true, L"Impedance", impedanceBack) != io::k_Read || !(back == port))
    return Fail("the block read back differs from the one written");
  std::printf("%s: %s, %g ohm\n", path.ToUtf8().c_str(), nameBack.ToUtf8().c_str(), impedanceBack);

  // Ten boxes in a row, 1 wide and 0.5 apart; the search box from x = 2.5 to 6
  // meets boxes 1 to 4 (1 and 4 only touch it, which counts).
  geom::RTree tree(geom::RTreeParams(0.0, geom::k_Degree_0, 0));
  for (int i = 0; i < 10; ++i)
    tree.Insert(geom::RTGeometryAttrib<geom::Box, int>(geom::Box(1.5 * i, 0, 1.5 * i + 1, 1), i));
  std::vector<geom::IRTGeometry*> hits;
  tree.Search(geom::Box(2.5, 0, 6, 1), true, &hits);
  int found = 0;
  std::printf("boxes meeting [2.5, 6] x [0, 1]:");
  for (const geom::IRTGeometry* hit : hits) {
    int id = static_cast<const geom::RTGeometryAttrib<geom::Box, int>*>(hit)->GetAttrib();
    std::printf(" %d", id);
    found |= 1 << id;
  }
  std::printf("\n");
  if (found != 0b11110 || hits.size() != 4) return Fail("the R-tree search found the wrong boxes");
  return 0;
}
