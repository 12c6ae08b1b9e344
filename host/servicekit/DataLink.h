// DataLink: where a design takes linked data from (its partner): the partner's
// project, design and solution, how its parameters map onto the partner's,
// and two options of the link.
//
//   DataLink link;
//   link.SetPartnerDesign(L"EMDesign1");
//   link.SetSolution(L"Setup1 : LastAdaptive");
//   io::CBlock b(L"MeshLink");
//   link.DoDataExchange(b, false, nullptr, false);   // write
//   DataLink back;
//   back.DoDataExchange(b, true, nullptr, false);    // read: back == link
//
// A default link names no partner (IsEmpty). The project is empty for a partner
// in the same project. Equality compares every stored field.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/Id.h"

class VariableValues;

class DataLink {
public:
  using ParamMap = std::vector<std::pair<AString, AString>>;

  DataLink() = default;

  const AString& GetProject() const { return m_Project; }
  void SetProject(const AString& path) { m_Project = path; }
  const AString& GetPartnerDesign() const { return m_Design; }
  void SetPartnerDesign(const AString& design) { m_Design = design; }
  const AString& GetSolution() const { return m_Solution; }
  void SetSolution(const AString& solution) { m_Solution = solution; }
  // The link's identifier in its design's linked-data manager (invalid: new).
  std::int32_t GetLinkID() const { return m_LinkID; }
  void SetLinkID(std::int32_t id) { m_LinkID = id; }
  bool GetForceSourceToSolve() const { return m_ForceSourceToSolve; }
  void SetForceSourceToSolve(bool f) { m_ForceSourceToSolve = f; }
  bool GetPreservePartnerSoln() const { return m_PreservePartnerSoln; }
  void SetPreservePartnerSoln(bool f) { m_PreservePartnerSoln = f; }
  // Partner variable name -> the text (an expression over this design's
  // variables) that it takes, in the order given.
  const ParamMap& GetParams() const { return m_Params; }
  void SetParams(const ParamMap& params) { m_Params = params; }

  // Fits the parameter map to the partner's parameters: entries for names
  // the partner no longer has go, each partner parameter without an entry
  // gets one with an empty text (the partner's own value), in the partner's
  // order; entries that stay keep their texts.
  void ReMapParams(const std::vector<AString>& partnerParams);

  // True when the link names no partner design.
  bool IsEmpty() const { return m_Design.empty(); }

  // Reads or writes the link's keys into `block`: "Project", "Design", "Soln",
  // "ForceSourceToSolve", "PreservePartnerSoln", a "Params" sub-block of
  // name='text' pairs and, outside scripts, "LinkID". Reading leaves a field
  // whose key is missing as it was, and answers 0, 2 (a key missing) or a
  // negative status (a value of the wrong kind, which leaves its field alone).
  // `values` is accepted for callers that resolve parameters; the link stores
  // the texts as they are.
  io::ReadError DoDataExchange(io::CBlock& block, bool read, const VariableValues* values, bool scripting);

  friend bool operator==(const DataLink& a, const DataLink& b);

private:
  AString m_Project;
  AString m_Design;
  AString m_Solution;
  std::int32_t m_LinkID = id::invalidID;
  bool m_ForceSourceToSolve = false;
  bool m_PreservePartnerSoln = false;
  ParamMap m_Params;
};
