/*
 * Converts solve profiles between memory and block files that hold one "Profile" record per
 * variation. ReadProfile loads the file, and Find is given FromBlock to turn a record into data;
 * FromBlock checks entries, groups and tasks in turn through the small helpers. WriteProfile runs
 * the other way: it reads the present file first, carries its records over, then appends the new
 * record built by ToBlock. Reader and writer depend on the same item order, so a change to one
 * needs the matching change in the other.
 */
#include "host/resultstore/ProfileData.h"

#include <limits>

#include "host/plinth/FileNames.h"
#include "host/plinth/TokenStream.h"
#include "host/resultstore/VariationRecords.h"

namespace {

// The value is fetched as 64 bits and range-checked before the cast, so 2147483648 is refused
// instead of wrapping to a negative number. On failure out keeps its old value.
bool Int32(const io::CBlock_value& v, std::int32_t& out) {
  long long n = 0;
  if (!v.IsInt() || !v.GetInt(n) || n < std::numeric_limits<std::int32_t>::min() ||
      n > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(n);
  return true;
}

// The cast to a named value comes first, so a block or function that happens to carry the right
// name still fails.
bool NamedInt(const io::CBlock_item& item, const wchar_t* name, std::int32_t& out) {
  auto* nv = dynamic_cast<const io::CBlock_named_value*>(&item);
  return nv && item.GetName() == name && Int32(nv->GetValue(), out);
}

// Sets the text and gives back the code in one step, so callers can write "return Damaged(...)".
// ReadProfile also passes it to Find as a callback, which ties its signature to that use.
io::ReadError Damaged(AString& error, const AString& why) {
  error = L"Damaged profile: " + why;
  return io::k_BadValue;
}

io::ReadError ReadTask(const io::CBlock_func& f, CProfileDataTask& out, AString& error) {
  if (f.GetNumArgs() != 7) return Damaged(error, L"a task needs seven values.");
  for (const auto& a : f.GetArgs())
    if (a.IsNamed()) return Damaged(error, L"a task has a named value.");
  // These pointers refer into the arguments of f, so no value is copied, and they hold only while
  // f lives.
  const io::CBlock_value* v[7];
  for (size_t i = 0; i < 7; ++i) v[i] = &f.GetArg(i).GetValue();
  // The kinds are tested before GetText is dereferenced and the flags are fetched further down;
  // those calls have no checks of their own.
  if (!v[0]->IsString() || !v[1]->IsString() || !v[2]->IsBool() || !v[3]->IsBool())
    return Damaged(error, L"a task's name, info or flags are of the wrong kind.");
  std::int32_t real = 0, cpu = 0, mem = 0;
  if (!Int32(*v[4], real) || !Int32(*v[5], cpu) || !Int32(*v[6], mem))
    return Damaged(error, L"a task's times or memory are not 32-bit whole numbers.");
  bool finished = false, counted = false;
  v[2]->GetBool(finished);
  v[3]->GetBool(counted);
  // Argument order here must match the order in which ToBlock streams a task: name, info,
  // finished, counted, real time, CPU time, memory.
  out = CProfileDataTask(*v[0]->GetText(), *v[1]->GetText(), finished, counted, real, cpu, mem);
  return io::k_Read;
}

}  // namespace

// Writes entries only. The Variation item, which FromBlock insists on, has to be added by the
// caller, as WriteProfile does.
void CProfileData::ToBlock(io::CBlock& profile) const {
  for (const auto& [key, groups] : *this) {
    io::CBlock entry(L"Entry");
    // Key must be the first item of the entry, and ID the first of a group, because FromBlock
    // looks for them at index 0 and takes what follows as children.
    entry << io::CBlock_named_value(L"Key", io::CBlock_value(key));
    for (const auto& [id, group] : groups) {
      io::CBlock g(L"Group");
      g << io::CBlock_named_value(L"ID", io::CBlock_value(static_cast<long long>(id)));
      for (const CProfileDataTask& t : group) {
        io::CBlock_func f(AString(L"Task"));
        f << io::CBlock_value(t.GetName()) << io::CBlock_value(t.GetInfo()) << io::CBlock_value(t.IsFinished())
          << io::CBlock_value(t.IsCounted()) << io::CBlock_value(static_cast<long long>(t.GetRealTime()))
          << io::CBlock_value(static_cast<long long>(t.GetCpuTime()))
          << io::CBlock_value(static_cast<long long>(t.GetMemory()));
        g << f;
      }
      entry << std::move(g);
    }
    profile << std::move(entry);
  }
}

io::ReadError CProfileData::FromBlock(const io::CBlock& profile, CProfileData& out, AString& variation,
                                      AString& error) {
  // Everything is collected in a local object and moved to out at the very end, so damage found
  // halfway leaves the caller's data as it was. The variation text is different: it is set as soon
  // as its item is met.
  CProfileData data;
  bool haveVariation = false;
  for (const auto& item : profile) {
    if (item->GetName() == L"Variation") {
      auto* nv = dynamic_cast<const io::CBlock_named_value*>(item.get());
      if (!nv || !nv->GetValue().IsString()) return Damaged(error, L"the variation is not a text.");
      variation = *nv->GetValue().GetText();
      haveVariation = true;
      continue;
    }
    auto* entry = dynamic_cast<const io::CBlock*>(item.get());
    if (!entry || entry->GetName() != L"Entry") return Damaged(error, L"unknown item '" + item->GetName() + L"'.");
    std::int32_t key = 0;
    if (entry->empty() || !NamedInt(entry->GetItem(0), L"Key", key)) return Damaged(error, L"an entry has no Key.");
    // This test has to come before data[key], which would itself create the key. An entry without
    // groups is accepted and stays as a key with an empty list.
    if (data.count(key)) return Damaged(error, L"an entry key is repeated.");
    auto& groups = data[key];
    for (size_t i = 1; i < entry->size(); ++i) {
      auto* g = dynamic_cast<const io::CBlock*>(&entry->GetItem(i));
      if (!g || g->GetName() != L"Group") return Damaged(error, L"an entry holds something other than groups.");
      std::int32_t id = 0;
      if (g->empty() || !NamedInt(g->GetItem(0), L"ID", id)) return Damaged(error, L"a group has no ID.");
      CProfileGroup group;
      for (size_t j = 1; j < g->size(); ++j) {
        auto* f = dynamic_cast<const io::CBlock_func*>(&g->GetItem(j));
        if (!f || f->GetName() != L"Task") return Damaged(error, L"a group holds something other than tasks.");
        CProfileDataTask t;
        if (io::ReadError r = ReadTask(*f, t, error); r < 0) return r;
        group.push_back(std::move(t));
      }
      // Group IDs are not compared with each other, so groups sharing an ID are all kept, in file
      // order.
      groups.emplace_back(id, std::move(group));
    }
  }
  if (!haveVariation) return Damaged(error, L"a profile has no Variation.");
  out = std::move(data);
  return io::k_Read;
}

io::ReadError CProfileData::ReadProfile(const AString& path, const AString& variation, CProfileData& out,
                                        AString& error) {
  io::CBlock block;
  // A missing file leaves here too, with its positive code, so callers must test for a negative
  // result to detect damage.
  if (io::ReadError r = variation_records::ReadFile(path, L"profile", L"Profiles", block, error); r != io::k_Read)
    return r;
  const io::ReadError r = variation_records::Find(block, L"Profile", variation, out, error, FromBlock, Damaged);
  if (r < 0) error = L"'" + path + L"': " + error;
  return r;
}

bool CProfileData::WriteProfile(const AString& path, const AString& variation, const CProfileData& data,
                                AString& error) {
  io::CBlock all(L"Profiles");
  io::CBlock old;
  // A device written to (/dev/null) holds no other records to keep.
  const io::ReadError r = variation_records::IsDevice(path) ? io::k_Missing
                                                             : variation_records::ReadFile(path, L"profile", L"Profiles", old, error);
  // A damaged file stops the write, since going on would replace it and lose the profiles of other
  // variations.
  if (r < 0) return false;
  // The old records go in before the new one, so a replaced profile ends up last in the file.
  if (r == io::k_Read) variation_records::KeepOthers(old, variation, all);
  io::CBlock profile(L"Profile");
  profile << io::CBlock_named_value(L"Variation", io::CBlock_value(variation));
  data.ToBlock(profile);
  all << std::move(profile);
  return variation_records::WriteFile(path, L"profile", all, error);
}

AString CProfileData::GetProfileFileName(const AString& setupResultsDir) {
  return LongFileName::MakeItDirectory(setupResultsDir) + L"profile.kprof";
}
