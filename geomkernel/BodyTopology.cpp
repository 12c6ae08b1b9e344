/*
 * Holds the entity counts of a body, takes them from the kernel, compares them and exchanges them
 * with a stored block. There are two comparisons: Matches treats some zeros on its own side as
 * "any", while operator== takes every count literally.
 */
#include "geomkernel/BodyTopology.h"

#include "host/kernel/KernelEntities.h"
#include "host/plinth/Assert.h"

namespace {
// A count of the expected topology that may be left 0 to mean "any".
bool OptionalCountMatches(int expected, int actual) { return expected == 0 || expected == actual; }
}  // namespace

// The two sides are not interchangeable. An expected (0, 0, 6, 0, 0, 0, 12, 8) matches a box with
// one lump, but asked the other way round, 1 against 0 fails.
bool CBodyTopology::Matches(const CBodyTopology& o) const {
  return OptionalCountMatches(m_NumLumps, o.m_NumLumps) && OptionalCountMatches(m_NumShells, o.m_NumShells) &&
         m_NumFaces == o.m_NumFaces && OptionalCountMatches(m_NumWires, o.m_NumWires) &&
         OptionalCountMatches(m_NumLoops, o.m_NumLoops) && OptionalCountMatches(m_NumCoedges, o.m_NumCoedges) &&
         m_NumEdges == o.m_NumEdges && m_NumVertices == o.m_NumVertices;
}

bool operator==(const CBodyTopology& a, const CBodyTopology& b) {
  return a.m_NumLumps == b.m_NumLumps && a.m_NumShells == b.m_NumShells && a.m_NumFaces == b.m_NumFaces &&
         a.m_NumWires == b.m_NumWires && a.m_NumLoops == b.m_NumLoops && a.m_NumCoedges == b.m_NumCoedges &&
         a.m_NumEdges == b.m_NumEdges && a.m_NumVertices == b.m_NumVertices;
}

io::ReadError CBodyTopology::DoDataExchange(io::CBlock& block, bool reading) {
  // Read into a copy so that a damaged block leaves this topology whole.
  CBodyTopology t(*this);
  io::CReadError err;
  // The names identify the counts in the block, so renaming one would cut it off from data already
  // stored.
  err += io::DoDataExchange(block, reading, L"NumLumps", t.m_NumLumps);
  err += io::DoDataExchange(block, reading, L"NumShells", t.m_NumShells);
  err += io::DoDataExchange(block, reading, L"NumFaces", t.m_NumFaces);
  err += io::DoDataExchange(block, reading, L"NumWires", t.m_NumWires);
  err += io::DoDataExchange(block, reading, L"NumLoops", t.m_NumLoops);
  err += io::DoDataExchange(block, reading, L"NumCoedges", t.m_NumCoedges);
  err += io::DoDataExchange(block, reading, L"NumEdges", t.m_NumEdges);
  err += io::DoDataExchange(block, reading, L"NumVertices", t.m_NumVertices);
  // The errors of all eight exchanges are summed up first, and a negative total rejects the whole
  // block. When writing, the members stay as they are.
  if (reading && static_cast<io::ReadError>(err) >= 0) {
    m_NumLumps = t.m_NumLumps;
    m_NumShells = t.m_NumShells;
    m_NumFaces = t.m_NumFaces;
    m_NumWires = t.m_NumWires;
    m_NumLoops = t.m_NumLoops;
    m_NumCoedges = t.m_NumCoedges;
    m_NumEdges = t.m_NumEdges;
    m_NumVertices = t.m_NumVertices;
  }
  return err;
}

void CBodyTopology::Fill(const IBody* body) {
  // The macro yields the tested condition, so the branch runs after the report. Used as an
  // expectation, the resulting zeros match only a topology without faces, edges and vertices.
  if (!QUO_ASSERT_TEXT(body, "0")) {
    *this = CBodyTopology(0, 0, 0, 0, 0, 0, 0, 0);
    return;
  }
  // The kernel reports wires before shells and edges before coedges.
  body->GetTopologyCounts(m_NumLumps, m_NumWires, m_NumShells, m_NumFaces, m_NumLoops, m_NumEdges, m_NumCoedges,
                          m_NumVertices);
}
