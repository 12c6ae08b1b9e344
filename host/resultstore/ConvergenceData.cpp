#include "host/resultstore/ConvergenceData.h"

#include <limits>

#include "host/plinth/FileNames.h"
#include "host/plinth/TokenStream.h"
#include "host/resultstore/VariationRecords.h"

namespace {

io::ReadError Damaged(AString& error, const AString& why) {
  error = L"Damaged convergence data: " + why;
  return io::k_BadValue;
}

io::ReadError FromBlock(const io::CBlock& record, CConvergenceData& out, AString& variation, AString& error) {
  CConvergenceData data;
  bool haveVariation = false;
  for (const auto& item : record) {
    if (const io::CBlock_named_value* nv = item->AsNamedValue(); nv && nv->GetName() == L"Variation") {
      if (haveVariation || !nv->GetValue().IsString()) return Damaged(error, L"the variation is not one text.");
      variation = *nv->GetValue().GetText();
      haveVariation = true;
      continue;
    }
    const io::CBlock_func* f = item->AsFunc();
    if (!f || f->GetName() != L"Pass") return Damaged(error, L"unknown item '" + item->GetName() + L"'.");
    long long number = 0, tets = 0;
    double delta = 0;
    if (f->GetNumArgs() != 3 || f->GetArg(0).IsNamed() || f->GetArg(1).IsNamed() || f->GetArg(2).IsNamed() ||
        !f->GetArg(0).GetValue().IsInt() || !f->GetArg(1).GetValue().IsInt() || !f->GetArg(2).GetValue().IsDouble() ||
        !f->GetArg(0).GetValue().GetInt(number) || !f->GetArg(1).GetValue().GetInt(tets) ||
        !f->GetArg(2).GetValue().GetDouble(delta))
      return Damaged(error, L"a pass is not (number, tetrahedra, delta).");
    if (tets < 0 || tets > std::numeric_limits<std::int32_t>::max() || number < 1 ||
        number != static_cast<long long>(data.size()) + 1)
      return Damaged(error, L"a pass number or mesh size is out of range.");
    data.push_back({static_cast<int>(number), static_cast<std::int32_t>(tets), delta});
  }
  if (!haveVariation) return Damaged(error, L"a record has no Variation.");
  out = std::move(data);
  return io::k_Read;
}

io::ReadError ReadAll(const AString& path, io::CBlock& block, AString& error) {
  io::CToken_istream in(path);
  if (!in.is_open()) {
    error = L"The convergence data '" + path + L"' cannot be opened.";
    return io::k_BadValue;
  }
  if (io::ReadError r = in.ReadBlock(block, &error); r < 0) {
    if (error.empty()) error = L"The convergence data '" + path + L"' is damaged.";
    return r;
  }
  if (block.GetName() != L"Convergences") return Damaged(error, L"the file holds no \"Convergences\".");
  return io::k_Read;
}

}  // namespace

io::ReadError CConvergenceData::ReadConvergence(const AString& path, const AString& variation, CConvergenceData& out,
                                                AString& error) {
  if (!LFN_Exists(path)) return io::k_Missing;
  io::CBlock block;
  if (io::ReadError r = ReadAll(path, block, error); r < 0) return r;
  return variation_records::Find(block, L"Convergence", variation, out, error, FromBlock, Damaged);
}

bool CConvergenceData::WriteConvergence(const AString& path, const AString& variation, const CConvergenceData& data,
                                        AString& error) {
  io::CBlock all(L"Convergences");
  if (LFN_Exists(path)) {
    io::CBlock old;
    if (ReadAll(path, old, error) < 0) return false;
    variation_records::KeepOthers(old, variation, all);
  }
  io::CBlock record(L"Convergence");
  record << io::CBlock_named_value(L"Variation", io::CBlock_value(variation));
  for (const CConvergencePass& p : data) {
    io::CBlock_func f(AString(L"Pass"));
    f << io::CBlock_value(static_cast<long long>(p.number)) << io::CBlock_value(static_cast<long long>(p.tetrahedra))
      << io::CBlock_value(p.maxDeltaS);
    record << f;
  }
  all << std::move(record);
  io::CToken_ostream out(path, 544);
  if (!out) {
    error = L"The convergence data '" + path + L"' cannot be written.";
    return false;
  }
  out << all;
  if (!out.close()) {
    error = L"The convergence data '" + path + L"' could not be written completely.";
    return false;
  }
  return true;
}

AString CConvergenceData::GetConvergenceFileName(const AString& setupResultsDir) {
  return LongFileName::MakeItDirectory(setupResultsDir) + L"convergence.kconv";
}
