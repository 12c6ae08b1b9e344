// CBodyTopology: the topology counts of one kernel body.
//
// Used to check that a copy has the same shape as its original before their
// entities are paired by position. Stored as the block "BodyTopology".
//
//   CBodyTopology expected(0, 0, 6, 0, 0, 0, 12, 8);   // any box-like body
//   CBodyTopology actual;  actual.Fill(body);
//   if (expected.Matches(actual)) { ... }
#pragma once

#include <cstdint>

#include "host/plinth/Block.h"

class IBody;

class CBodyTopology : public io::CStreamio_block_object {
public:
  // The unset form: every count -1 (matches no real body; Fill it first).
  CBodyTopology() = default;
  CBodyTopology(int lumps, int shells, int faces, int wires, int loops, int coedges, int edges, int vertices)
      : m_NumLumps(lumps), m_NumShells(shells), m_NumFaces(faces), m_NumWires(wires), m_NumLoops(loops),
        m_NumCoedges(coedges), m_NumEdges(edges), m_NumVertices(vertices) {}
  CBodyTopology(const CBodyTopology&) = default;
  CBodyTopology& operator=(const CBodyTopology&) = default;

  // Takes the counts of `body`. Without a body: reports "0" and sets all to 0.
  void Fill(const IBody* body);

  // This topology is the expected one: its lump, shell, wire, loop and coedge
  // counts match anything when 0 and must be equal otherwise; face, edge and
  // vertex counts must always be equal.
  bool Matches(const CBodyTopology& other) const;

  AString GetItemName() const override { return L"BodyTopology"; }
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

  int GetNumLumps() const { return m_NumLumps; }
  int GetNumShells() const { return m_NumShells; }
  int GetNumFaces() const { return m_NumFaces; }
  int GetNumWires() const { return m_NumWires; }
  int GetNumLoops() const { return m_NumLoops; }
  int GetNumCoedges() const { return m_NumCoedges; }
  int GetNumEdges() const { return m_NumEdges; }
  int GetNumVertices() const { return m_NumVertices; }

  friend bool operator==(const CBodyTopology& a, const CBodyTopology& b);

private:
  std::int32_t m_NumLumps = -1;
  std::int32_t m_NumShells = -1;
  std::int32_t m_NumFaces = -1;
  std::int32_t m_NumWires = -1;
  std::int32_t m_NumLoops = -1;
  std::int32_t m_NumCoedges = -1;
  std::int32_t m_NumEdges = -1;
  std::int32_t m_NumVertices = -1;
};
