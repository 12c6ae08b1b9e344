/*
 * Moves a data link to and from a stored block, compares two links and refits the parameter map to
 * a partner's parameter list. Reading and writing share one function, so both directions use the
 * same keys. The parameter map is built aside and moved in when complete, both on reading and on
 * remapping.
 */
#include "host/servicekit/DataLink.h"

io::ReadError DataLink::DoDataExchange(io::CBlock& block, bool read, const VariableValues* /*values*/,
                                       bool scripting) {
  io::CReadError status;
  status += io::DoDataExchange(block, read, L"Project", m_Project);
  status += io::DoDataExchange(block, read, L"Design", m_Design);
  status += io::DoDataExchange(block, read, L"Soln", m_Solution);
  status += io::DoDataExchange(block, read, L"ForceSourceToSolve", m_ForceSourceToSolve);
  status += io::DoDataExchange(block, read, L"PreservePartnerSoln", m_PreservePartnerSoln);
  if (read) {
    // A missing block keeps the present map, while an empty one replaces it with an empty map.
    const io::CBlock* params = block.FindBlock(L"Params");
    if (!params) {
      status += io::k_Missing;
    } else {
      // Taken whole or not at all.
      ParamMap pairs;
      bool bad = false;
      for (const auto& item : *params) {
        const io::CBlock_named_value* nv = item->AsNamedValue();
        AString text;
        if (!nv || !nv->GetValue().IsString() || !nv->GetValue().GetString(text)) {
          bad = true;
          break;
        }
        pairs.emplace_back(nv->GetName(), text);
      }
      if (bad)
        status += io::k_BadValue;
      else
        m_Params = std::move(pairs);
    }
  } else {
    io::CBlock params(L"Params");
    for (const auto& [name, text] : m_Params) params << io::CBlock_named_value(name, io::CBlock_value(text));
    block << std::move(params);
  }
  // A link read from a script keeps the ID it already had, which is the invalid one for a new
  // link.
  if (!scripting) status += io::DoDataExchange(block, read, L"LinkID", m_LinkID);
  return status;
}

bool operator==(const DataLink& a, const DataLink& b) {
  // Parameters compare in order, so the same pairs in another order make the links unequal.
  return a.m_Project == b.m_Project && a.m_Design == b.m_Design && a.m_Solution == b.m_Solution &&
         a.m_LinkID == b.m_LinkID && a.m_ForceSourceToSolve == b.m_ForceSourceToSolve &&
         a.m_PreservePartnerSoln == b.m_PreservePartnerSoln && a.m_Params == b.m_Params;
}

void DataLink::ReMapParams(const std::vector<AString>& partnerParams) {
  ParamMap mapped;
  for (const AString& name : partnerParams) {
    AString text;
    // There is no break, so the last entry wins if a name occurs twice. With w='2mm', $h='w*2' and
    // partner names $h, d, the result is $h='w*2', d=''.
    for (const auto& [n, t] : m_Params)
      if (n == name) text = t;
    mapped.emplace_back(name, text);
  }
  m_Params = std::move(mapped);
}
