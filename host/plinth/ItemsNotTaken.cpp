#include "host/plinth/ItemsNotTaken.h"

#include <map>
#include <string>
#include <utility>

namespace {

AString KindName(io::CBlock_item::ItemType kind) {
  switch (kind) {
    case io::CBlock_item::k_NamedValue: return AString(L"value");
    case io::CBlock_item::k_Func: return AString(L"list");
    case io::CBlock_item::k_Vec: return AString(L"vector");
    case io::CBlock_item::k_Block: return AString(L"block");
  }
  return AString(L"item");
}

// `line` 0: not known.
AString DescribeNotTakenAt(const ItemNotTaken& n, std::uint32_t line) {
  const AString name =
      L"'" + n.item->GetName() + L"'" + (line ? L" (line " + AString(static_cast<long long>(line)) + L")" : AString());
  const wchar_t* const kept = L"it is kept and written back as it was read.";
  switch (n.why) {
    case ItemNotTaken::k_Unknown: return name + L" is not known to this version; " + kept;
    case ItemNotTaken::k_OtherKind:
      return name + L" is a " + KindName(n.item->GetType()) + L" where this version reads a " +
             KindName(n.writtenKind) + L" of that name, so it is not read; " + kept;
    case ItemNotTaken::k_Again: break;
  }
  const AString reads = n.taken <= 1 ? AString(L"only the first") : L"only the first " + AString(n.taken);
  return name + L" is given again (the " + Ordinal_G(n.occurrence) + L" " + KindName(n.item->GetType()) +
         L" of that name); this version reads " + reads + L", so this one is not read; " + kept;
}

}  // namespace

std::vector<ItemNotTaken> ItemsNotTaken_G(const io::CBlock& read, const io::CBlock& written) {
  // How many items of each name and kind the reader takes: as many as it writes.
  std::map<std::pair<std::wstring, int>, int> takes;
  std::map<std::wstring, io::CBlock_item::ItemType> kindOf;
  for (const auto& w : written) {
    ++takes[{w->GetName().str(), w->GetType()}];
    kindOf.try_emplace(w->GetName().str(), w->GetType());
  }
  std::vector<ItemNotTaken> out;
  std::map<std::pair<std::wstring, int>, int> seen;
  for (const auto& x : read) {
    const std::pair<std::wstring, int> key{x->GetName().str(), x->GetType()};
    const int occurrence = ++seen[key];
    const auto t = takes.find(key);
    if (t != takes.end() && occurrence <= t->second) continue;
    const auto k = kindOf.find(key.first);
    ItemNotTaken n{x.get(), ItemNotTaken::k_Again, occurrence, x->GetType(), t != takes.end() ? t->second : 0};
    if (k == kindOf.end())
      n.why = ItemNotTaken::k_Unknown;
    else if (t == takes.end())
      n.why = ItemNotTaken::k_OtherKind, n.writtenKind = k->second;
    out.push_back(n);
  }
  return out;
}

AString Ordinal_G(long n) {
  const long last = n % 10;
  const bool teen = n % 100 >= 11 && n % 100 <= 13;
  const wchar_t* suffix = teen ? L"th" : last == 1 ? L"st" : last == 2 ? L"nd" : last == 3 ? L"rd" : L"th";
  return AString(n) + suffix;
}

AString DescribeItemNotTaken_G(const ItemNotTaken& n, const io::BlockLines* lines) {
  return DescribeNotTakenAt(n, lines ? io::LineOfBlock_G(*lines, n.item->AsBlock()) : 0);
}

bool CKeptItems::Keep(const io::CBlock& read, const io::CBlock& written) {
  clear();
  for (const ItemNotTaken& n : ItemsNotTaken_G(read, written)) {
    m_Items.Append(n.item->Clone());
    m_Notes.push_back(Note{n.why, n.occurrence, n.writtenKind, n.taken, n.item->AsBlock()});
  }
  return !empty();
}

void CKeptItems::WriteBack(io::CBlock& out) const {
  for (const auto& item : m_Items) out.Append(item->Clone());
}

std::vector<AString> CKeptItems::Describe(const io::BlockLines* lines) const {
  std::vector<AString> out;
  for (size_t i = 0; i < m_Notes.size(); ++i) {
    const Note& n = m_Notes[i];
    const ItemNotTaken item{&m_Items.GetItem(i), n.why, n.occurrence, n.writtenKind, n.taken};
    out.push_back(DescribeNotTakenAt(item, lines && n.source ? io::LineOfBlock_G(*lines, n.source) : 0));
  }
  return out;
}

void CKeptItems::clear() {
  m_Items.clear();
  m_Notes.clear();
}
