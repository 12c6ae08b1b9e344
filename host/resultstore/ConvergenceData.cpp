/*
 * Loads and stores the adaptive passes of one variation in a file that holds a record per
 * variation. Reading parses the whole file into a block, then has the shared record search turn
 * the matching record into passes through FromBlock, with Damaged wording the refusals. Writing is
 * a read-modify-write of the whole file: the old records are loaded first, those of other
 * variations are carried over, and the new record is added before everything is written back.
 */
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

// Builds the passes in a local copy and assigns `out` only after the whole record has been
// accepted, so a refusal halfway leaves the caller's passes as they were. `variation` has no such
// guard and may already be set when a later item is refused.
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
    // The argument count is tested first because the GetArg calls after it rely on three arguments
    // being there.
    if (f->GetNumArgs() != 3 || f->GetArg(0).IsNamed() || f->GetArg(1).IsNamed() || f->GetArg(2).IsNamed() ||
        !f->GetArg(0).GetValue().IsInt() || !f->GetArg(1).GetValue().IsInt() || !f->GetArg(2).GetValue().IsDouble() ||
        !f->GetArg(0).GetValue().GetInt(number) || !f->GetArg(1).GetValue().GetInt(tets) ||
        !f->GetArg(2).GetValue().GetDouble(delta))
      return Damaged(error, L"a pass is not (number, tetrahedra, delta).");
    // Pass numbers must run 1, 2, 3 without a gap or repeat: with two passes read, only number 3
    // is accepted. This and the mesh size limit also make the narrowing casts below lossless.
    if (tets < 0 || tets > std::numeric_limits<std::int32_t>::max() || number < 1 ||
        number != static_cast<long long>(data.size()) + 1)
      return Damaged(error, L"a pass number or mesh size is out of range.");
    data.push_back({static_cast<int>(number), static_cast<std::int32_t>(tets), delta});
  }
  if (!haveVariation) return Damaged(error, L"a record has no Variation.");
  out = std::move(data);
  return io::k_Read;
}

}  // namespace

io::ReadError CConvergenceData::ReadConvergence(const AString& path, const AString& variation, CConvergenceData& out,
                                                AString& error) {
  io::CBlock block;
  if (io::ReadError r = variation_records::ReadFile(path, L"convergence data", L"Convergences", block, error);
      r != io::k_Read)
    return r;
  const io::ReadError r = variation_records::Find(block, L"Convergence", variation, out, error, FromBlock, Damaged);
  // Only errors from the record search get the path put in front here; a failed ReadFile has
  // already returned with its own text.
  if (r < 0) error = L"'" + path + L"': " + error;
  return r;
}

bool CConvergenceData::WriteConvergence(const AString& path, const AString& variation, const CConvergenceData& data,
                                        AString& error) {
  io::CBlock all(L"Convergences");
  io::CBlock old;
  // A device written to (/dev/null) holds no other records to keep.
  const io::ReadError r = variation_records::IsDevice(path) ? io::k_Missing
                                                             : variation_records::ReadFile(path, L"convergence data", L"Convergences", old, error);
  // A damaged file stops the write, since going on would replace the other variations' records
  // with just this one. A missing file is not negative, so it passes and the new file starts
  // empty.
  if (r < 0) return false;
  if (r == io::k_Read) variation_records::KeepOthers(old, variation, all);
  io::CBlock record(L"Convergence");
  record << io::CBlock_named_value(L"Variation", io::CBlock_value(variation));
  for (const CConvergencePass& p : data) {
    io::CBlock_func f(AString(L"Pass"));
    f << io::CBlock_value(static_cast<long long>(p.number)) << io::CBlock_value(static_cast<long long>(p.tetrahedra))
      << io::CBlock_value(p.maxDeltaS);
    record << f;
  }
  all << std::move(record);
  return variation_records::WriteFile(path, L"convergence data", all, error);
}

AString CConvergenceData::GetConvergenceFileName(const AString& setupResultsDir) {
  return LongFileName::MakeItDirectory(setupResultsDir) + L"convergence.kconv";
}
