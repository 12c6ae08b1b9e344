// DataLinkPartnerInfo: what a design offers as the source of a data link:
// its name, its (design, solution) pairs and, per design, the parameters a
// linking design may set (name -> Value, ordered by name).
//
//   DataLinkPartnerInfo info;
//   info.AddDesign(L"Source");
//   info.AddSolution(L"Source", L"Setup1 : LastAdaptive");
//   info.SetParameters(L"Source", {{L"w", Value(L"2mm", 90)}});
//   AString text = info.Pack();          // the block "DataLinkPartnerInfo" as text
//   DataLinkPartnerInfo back;
//   back.Unpack(text);                    // 0; back == info
//
// Reading is strict: an unknown item, a value of the wrong kind or a
// parameter whose text does not parse refuses the whole block (negative
// answer) and leaves the object as it was.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/Value.h"

class DataLinkPartnerInfo : public io::CStreamio_object {
public:
  using ParameterMap = std::map<AString, Value>;

  // Adds a design name once (a name already there is kept where it is).
  void AddDesign(const AString& design);
  // Adds the pair once.
  void AddSolution(const AString& design, const AString& solution);
  // Replaces the parameters of a design.
  void SetParameters(const AString& design, const ParameterMap& params);

  const std::vector<AString>& GetDesigns() const { return m_Designs; }
  const std::vector<std::pair<AString, AString>>& GetSolutions() const { return m_Solutions; }
  // The solutions of one design, in order.
  std::vector<AString> GetSolutions(const AString& design) const;
  // The parameter names of a design (name order); false when the design has
  // no parameter entry.
  bool GetParameters(const AString& design, std::vector<AString>& names) const;
  const ParameterMap* FindParameters(const AString& design) const;

  AString GetItemName() const override { return AString(L"DataLinkPartnerInfo"); }
  bool WriteToBlock(io::CBlock& block) const override;
  io::ReadError ReadFromBlock(const io::CBlock& block) override;

  friend bool operator==(const DataLinkPartnerInfo& a, const DataLinkPartnerInfo& b);

private:
  std::vector<AString> m_Designs;
  std::vector<std::pair<AString, AString>> m_Solutions;
  std::map<AString, ParameterMap> m_Params;
};
