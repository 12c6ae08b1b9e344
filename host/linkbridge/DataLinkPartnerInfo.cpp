/*
 * Collects what a design offers to a linking design and converts it to and from a block. Designs
 * and solutions are lists without duplicates that keep the order of adding, while parameters are
 * maps keyed by design and then by name. Writing emits the three groups one after another. Reading
 * fills a separate object through the same add methods and moves it into place only when every
 * item has been accepted.
 */
#include "host/linkbridge/DataLinkPartnerInfo.h"

#include <algorithm>

void DataLinkPartnerInfo::AddDesign(const AString& design) {
  if (std::find(m_Designs.begin(), m_Designs.end(), design) == m_Designs.end()) m_Designs.push_back(design);
}

void DataLinkPartnerInfo::AddSolution(const AString& design, const AString& solution) {
  const auto pair = std::make_pair(design, solution);
  // The whole pair is compared, so the same solution name may appear once under each of several
  // designs.
  if (std::find(m_Solutions.begin(), m_Solutions.end(), pair) == m_Solutions.end()) m_Solutions.push_back(pair);
}

void DataLinkPartnerInfo::SetParameters(const AString& design, const ParameterMap& params) {
  // An empty map still creates an entry, so GetParameters then answers true and adds no names.
  m_Params[design] = params;
}

std::vector<AString> DataLinkPartnerInfo::GetSolutions(const AString& design) const {
  std::vector<AString> out;
  for (const auto& [d, s] : m_Solutions)
    if (d == design) out.push_back(s);
  return out;
}

bool DataLinkPartnerInfo::GetParameters(const AString& design, std::vector<AString>& names) const {
  const ParameterMap* params = FindParameters(design);
  if (!params) return false;
  // Names are appended, so whatever the caller's vector already holds stays in front.
  for (const auto& [name, value] : *params) names.push_back(name);
  return true;
}

const DataLinkPartnerInfo::ParameterMap* DataLinkPartnerInfo::FindParameters(const AString& design) const {
  auto it = m_Params.find(design);
  // The pointer leads into the map itself: a later SetParameters for the same design changes what
  // the caller sees through it.
  return it == m_Params.end() ? nullptr : &it->second;
}

// Block form:
//   Design('Source')
//   Solution('Source', 'Setup1 : LastAdaptive')
//   Parameters('Source', Param('w', '2mm', 90)...)   -- one block per design:
//   $begin 'Parameters'  Design='Source'  Param('w', '2mm', 90) ... $end
bool DataLinkPartnerInfo::WriteToBlock(io::CBlock& block) const {
  for (const AString& d : m_Designs) {
    io::CBlock_func f(L"Design");
    f << io::CBlock_value(d);
    block << f;
  }
  for (const auto& [d, s] : m_Solutions) {
    io::CBlock_func f(L"Solution");
    f << io::CBlock_value(d) << io::CBlock_value(s);
    block << f;
  }
  for (const auto& [d, params] : m_Params) {
    io::CBlock p(L"Parameters");
    // The design name is an entry inside the block, since the block's own name is the same for
    // every design.
    p << io::CBlock_named_value(L"Design", io::CBlock_value(d));
    for (const auto& [name, value] : params) {
      io::CBlock_func f(L"Param");
      f << io::CBlock_value(name) << io::CBlock_value(value.GetText())
        << io::CBlock_value(static_cast<long long>(value.GetUnits()));
      p << f;
    }
    block << p;
  }
  return true;
}

namespace {

// Takes exactly n unnamed string arguments. On failure out may already hold the earlier ones, so
// callers must not use it then.
bool StringArgs(const io::CBlock_func& f, size_t n, std::vector<AString>& out) {
  if (f.GetNumArgs() != n) return false;
  for (const io::CBlock_func_arg& a : f) {
    AString s;
    if (a.IsNamed() || !a.GetValue().IsString() || !a.GetValue().GetString(s)) return false;
    out.push_back(s);
  }
  return true;
}

}  // namespace

io::ReadError DataLinkPartnerInfo::ReadFromBlock(const io::CBlock& block) {
  DataLinkPartnerInfo read;
  for (const auto& item : block) {
    const io::CBlock_func* f = item->AsFunc();
    const io::CBlock* b = item->AsBlock();
    // Made afresh for each item, so arguments gathered from one item cannot reach the next.
    std::vector<AString> args;
    if (f && f->GetName() == L"Design" && StringArgs(*f, 1, args)) {
      // A repeated Design or Solution item is folded into the first one, unlike a repeated
      // Parameters block, which is refused.
      read.AddDesign(args[0]);
    } else if (f && f->GetName() == L"Solution" && StringArgs(*f, 2, args)) {
      read.AddSolution(args[0], args[1]);
    } else if (b && b->GetName() == L"Parameters") {
      AString design;
      ParameterMap params;
      bool haveDesign = false;
      for (const auto& p : *b) {
        const io::CBlock_named_value* nv = p->AsNamedValue();
        const io::CBlock_func* pf = p->AsFunc();
        // The Design entry may stand anywhere in the block. A second one fails this test, falls
        // through to the Param check and is refused there.
        if (nv && nv->GetName() == L"Design" && !haveDesign && nv->GetValue().IsString() &&
            nv->GetValue().GetString(design)) {
          haveDesign = true;
          continue;
        }
        AString name, text;
        long long units = 0;
        if (!pf || pf->GetName() != L"Param" || pf->GetNumArgs() != 3 || !pf->GetArg(0).GetValue().IsString() ||
            !pf->GetArg(0).GetValue().GetString(name) || !pf->GetArg(1).GetValue().IsString() ||
            !pf->GetArg(1).GetValue().GetString(text) || !pf->GetArg(2).GetValue().GetInt(units) ||
            units < INT32_MIN || units > INT32_MAX)
          return io::k_BadValue;
        Value v(text, static_cast<int>(units));
        // The duplicate test is needed because emplace would silently keep the first value.
        if (!v.IsValid() || params.count(name)) return io::k_BadValue;
        params.emplace(name, v);
      }
      // Can only be decided after the loop, because the design name may follow its parameters.
      if (!haveDesign || read.m_Params.count(design)) return io::k_BadValue;
      read.m_Params.emplace(design, std::move(params));
    } else {
      return io::k_BadValue;
    }
  }
  *this = std::move(read);
  return io::k_Read;
}

bool operator==(const DataLinkPartnerInfo& a, const DataLinkPartnerInfo& b) {
  return a.m_Designs == b.m_Designs && a.m_Solutions == b.m_Solutions && a.m_Params == b.m_Params;
}
