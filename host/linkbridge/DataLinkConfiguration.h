// DataLinkConfiguration: a stored data link as the linking side keeps it:
// the source project (empty: this one), the source design, the source
// solution (empty: the source's default) and the source parameters the link
// sets (name -> Value, in order).
//
//   DataLinkConfiguration config;
//   config.SetDesign(L"Source");
//   config.SetSolutionName(L"Setup1 : LastAdaptive");
//   config.AddParameter(L"w", Value(L"3mm", 90));
//   AString text = config.Pack();
//   DataLinkConfiguration back;
//   back.Unpack(text);                  // 0; back == config
//
// Reading is strict: an unknown item, a key of the wrong kind, a parameter
// named twice or whose text does not parse refuses the block (negative) and
// leaves the object as it was.
#pragma once

#include <utility>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/Value.h"

class DataLinkConfiguration : public io::CStreamio_object {
public:
  using Parameters = std::vector<std::pair<AString, Value>>;

  const AString& GetProject() const { return m_Project; }
  void SetProject(const AString& p) { m_Project = p; }
  const AString& GetDesign() const { return m_Design; }
  void SetDesign(const AString& d) { m_Design = d; }
  const AString& GetSolutionName() const { return m_Solution; }
  void SetSolutionName(const AString& s) { m_Solution = s; }
  const Parameters& GetParameters() const { return m_Params; }
  // Adds the parameter, or replaces the value of one of that name in place.
  void AddParameter(const AString& name, const Value& value);

  AString GetItemName() const override { return AString(L"DataLinkConfiguration"); }
  bool WriteToBlock(io::CBlock& block) const override;
  io::ReadError ReadFromBlock(const io::CBlock& block) override;

  friend bool operator==(const DataLinkConfiguration& a, const DataLinkConfiguration& b) {
    return a.m_Project == b.m_Project && a.m_Design == b.m_Design && a.m_Solution == b.m_Solution &&
           a.m_Params == b.m_Params;
  }

private:
  AString m_Project, m_Design, m_Solution;
  Parameters m_Params;
};
