/*
 * Copies, compares and searches the items of a block and carries values between them and program
 * variables. Writing turns a value into an item and appends it; reading finds the first item of
 * the key's name and kind and assigns the target only if its value converts. A
 * CStreamio_block_object runs one DoDataExchange routine for both directions, and Pack and Unpack
 * put the text form around such a path. Blocks own their items, so a found pointer lasts only
 * while its item stays in the block.
 */
#include "host/plinth/Block.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace io {

namespace {
// Stricter than == for zeros and looser for NaN: 0.0 and -0.0 differ here, while any two NaNs
// count as equal whatever their bits.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }
}  // namespace

// An empty text leaves m_Rep null and so counts as not present; EmptyPresent() is the way to get
// an empty text that is present.
CBlock_text::CBlock_text(AString text) {
  if (!text.empty()) m_Rep = new Rep(std::move(text));
}

const AString& CBlock_text::EmptyString() {
  static const AString empty;
  return empty;
}

CBlock_text CBlock_text::EmptyPresent() {
  // One shared empty text that is never freed: its own reference is never
  // given up.
  static Rep* const rep = new Rep(AString());
  CBlock_text t;
  t.m_Rep = rep;
  // Has to follow the assignment, since AddRef counts on m_Rep. The first call takes the count
  // from 1 to 2, and dropping t returns it to 1.
  t.AddRef();
  return t;
}

bool operator==(const CBlock_value& a, const CBlock_value& b) {
  if (a.m_V.index() != b.m_V.index()) return false;
  if (a.IsDouble()) return SameBits(std::get<double>(a.m_V), std::get<double>(b.m_V));
  return a.m_V == b.m_V;
}

bool CBlock_value::GetDouble(double& out) const {
  if (auto d = std::get_if<double>(&m_V)) { out = *d; return true; }
  if (auto i = std::get_if<long long>(&m_V)) { out = static_cast<double>(*i); return true; }
  return false;
}

bool CBlock_value::GetInt(long long& out) const {
  if (auto i = std::get_if<long long>(&m_V)) { out = *i; return true; }
  if (auto b = std::get_if<bool>(&m_V)) { out = *b ? 1 : 0; return true; }
  if (auto d = std::get_if<double>(&m_V)) {
    // Only exactly integral doubles in range convert.
    if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -9.2e18 && *d <= 9.2e18) {
      // Both bounds lie inside the range of long long, whose maximum is about 9.223e18, so the
      // cast cannot overflow. 2.0 gives 2, while 2.5 and infinity are refused.
      out = static_cast<long long>(*d);
      return true;
    }
  }
  return false;
}

// The range is checked before narrowing: 3000000000 answers false and leaves out alone instead of
// wrapping.
bool CBlock_value::GetInt(int& out) const {
  long long v;
  if (!GetInt(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

bool CBlock_value::GetInt(long& out) const {
  long long v;
  if (!GetInt(v)) return false;
  out = static_cast<long>(v);  // long is 64-bit here
  return true;
}

bool CBlock_value::GetBool(bool& out) const {
  if (auto b = std::get_if<bool>(&m_V)) { out = *b; return true; }
  if (auto i = std::get_if<long long>(&m_V)) {
    if (*i == 0 || *i == 1) { out = *i == 1; return true; }
  }
  if (auto s = GetText()) {
    if (s->CompareNoCase(L"true") == 0) { out = true; return true; }
    if (s->CompareNoCase(L"false") == 0) { out = false; return true; }
  }
  return false;
}

bool CBlock_value::GetString(AString& out) const {
  if (auto s = GetText()) { out = *s; return true; }
  if (auto b = std::get_if<bool>(&m_V)) { out = *b ? L"true" : L"false"; return true; }
  if (auto i = std::get_if<long long>(&m_V)) { out = AString(static_cast<long long>(*i)); return true; }
  if (auto d = std::get_if<double>(&m_V)) { out = AString::FromDouble(*d); return true; }
  return false;
}

// The static_cast rests on GetType() alone, so a class that answers k_Block must really be a
// CBlock; the same holds for the other kinds.
const CBlock* CBlock_item::AsBlock() const { return GetType() == k_Block ? static_cast<const CBlock*>(this) : nullptr; }
const CBlock_func* CBlock_item::AsFunc() const { return GetType() == k_Func ? static_cast<const CBlock_func*>(this) : nullptr; }
const CBlock_named_value* CBlock_item::AsNamedValue() const {
  return GetType() == k_NamedValue ? static_cast<const CBlock_named_value*>(this) : nullptr;
}
const CBlock_vec* CBlock_item::AsVec() const { return GetType() == k_Vec ? static_cast<const CBlock_vec*>(this) : nullptr; }

bool CBlock_named_value::Equals(const CBlock_item& o) const {
  auto p = o.AsNamedValue();
  return p && p->GetName() == GetName() && p->m_Value == m_Value;
}

bool CBlock_func::Equals(const CBlock_item& o) const {
  auto p = o.AsFunc();
  return p && p->GetName() == GetName() && p->m_Args == m_Args;
}

size_t CBlock_func::GetNumUnnamed() const {
  size_t n = 0;
  for (const auto& a : m_Args) n += a.IsNamed() ? 0 : 1;
  return n;
}

// IsNamed() is needed because a positional argument's name also reads as empty; without it a
// search for '' could find one. With duplicates the first wins.
const CBlock_named_value* CBlock_func::FindNamed(const AString& name) const {
  for (const auto& a : m_Args)
    if (a.IsNamed() && a.GetName() == name) return &a.AsNamedValue();
  return nullptr;
}

bool CBlock_vec::Equals(const CBlock_item& o) const {
  auto p = o.AsVec();
  return p && p->GetName() == GetName() && p->m_Values == m_Values;
}

// Items are held by unique_ptr, so each is cloned; a sub-block's Clone comes back here, which
// makes the copy deep. m_Found starts out false in the copy.
CBlock::CBlock(const CBlock& o) : CBlock_item(o) {
  m_Items.reserve(o.m_Items.size());
  for (const auto& i : o.m_Items) m_Items.push_back(i->Clone());
}

CBlock& CBlock::operator=(const CBlock& o) {
  if (this != &o) {
    // Copying before anything is replaced keeps this block whole if an allocation throws, and lets
    // o be a sub-block of this very block, which the move would destroy.
    CBlock tmp(o);
    *this = std::move(tmp);
  }
  return *this;
}

bool CBlock::Equals(const CBlock_item& o) const {
  auto p = o.AsBlock();
  if (!p || p->GetName() != GetName() || p->m_Items.size() != m_Items.size()) return false;
  for (size_t i = 0; i < m_Items.size(); ++i)
    if (!m_Items[i]->Equals(*p->m_Items[i])) return false;
  return true;
}

CBlock& CBlock::Append(std::unique_ptr<CBlock_item> item) {
  if (item) m_Items.push_back(std::move(item));
  return *this;
}

// The target's own name is the key. Found() reflects only the latest >> in a chain, and a miss
// leaves target as it was.
const CBlock& CBlock::operator>>(CBlock& target) const {
  const CBlock* b = FindBlock(target.GetName());
  m_Found = b != nullptr;
  if (b) target = *b;
  return *this;
}

const CBlock& CBlock::operator>>(CBlock_func& target) const {
  const CBlock_func* f = FindFunc(target.GetName());
  m_Found = f != nullptr;
  if (f) target = *f;
  return *this;
}

// Items of every kind with that name go, and pointers to them dangle; the rest keep their order.
size_t CBlock::RemoveItems(const AString& name) {
  size_t before = m_Items.size();
  std::erase_if(m_Items, [&](const auto& i) { return i->GetName() == name; });
  return before - m_Items.size();
}

const CBlock_item* CBlock::FindItem(const AString& name) const {
  for (const auto& i : m_Items)
    if (i->GetName() == name) return i.get();
  return nullptr;
}

// Looks at direct children only, and passes over items of another kind with the same name, so a
// value 'Port' in front does not hide a block 'Port'.
const CBlock* CBlock::FindBlock(const AString& name) const {
  for (const auto& i : m_Items)
    if (i->GetType() == k_Block && i->GetName() == name) return static_cast<const CBlock*>(i.get());
  return nullptr;
}

CBlock* CBlock::FindBlockForEdit(const AString& name) { return const_cast<CBlock*>(FindBlock(name)); }

const CBlock_func* CBlock::FindFunc(const AString& name) const {
  for (const auto& i : m_Items)
    if (i->GetType() == k_Func && i->GetName() == name) return static_cast<const CBlock_func*>(i.get());
  return nullptr;
}

const CBlock_named_value* CBlock::FindNamedValue(const AString& name) const {
  for (const auto& i : m_Items)
    if (i->GetType() == k_NamedValue && i->GetName() == name) return static_cast<const CBlock_named_value*>(i.get());
  return nullptr;
}

const CBlock_vec* CBlock::FindVec(const AString& name) const {
  for (const auto& i : m_Items)
    if (i->GetType() == k_Vec && i->GetName() == name) return static_cast<const CBlock_vec*>(i.get());
  return nullptr;
}

const CBlock* FindBlockInBlock_G(const CBlock& parent, const AString& name) { return parent.FindBlock(name); }
const CBlock_func* FindFuncInBlock_G(const CBlock& parent, const AString& name) { return parent.FindFunc(name); }
const CBlock_named_value* FindNamedValueInBlock_G(const CBlock& parent, const AString& name) { return parent.FindNamedValue(name); }
const CBlock_named_value* FindNamedValueInFunc_G(const CBlock_func& func, const AString& name) { return func.FindNamed(name); }
void WriteFunc0_G(CBlock& block, const AString& name) { block << CBlock_func(name); }

// Adding 2, then -1, then 0 leaves m_First at 2 and m_Worst at -1, which converts to -1; adding 0,
// 2, 0 converts to 2.
CReadError& CReadError::operator+=(ReadError e) {
  if (e != 0 && m_First == 0) m_First = e;
  if (e < m_Worst) m_Worst = e;
  return *this;
}

namespace {

template <class T>
ReadError ExchangeScalar(CBlock& block, bool reading, const AString& key, T& value, TExcRq rq) {
  if (!reading) {
    // Appends without looking for an earlier item of that name; after two writes, reading still
    // finds the first.
    block << CBlock_named_value(key, CBlock_value(value));
    return k_Read;
  }
  const CBlock_named_value* nv = block.FindNamedValue(key);
  if (!nv) {
    // Only a missing key throws; a value that does not convert answers k_BadValue even under
    // k_Demand.
    if (rq == k_Demand) throw ReadError(k_Missing);
    return k_Missing;
  }
  T tmp{};
  if (!nv->GetValue().Get(tmp)) return k_BadValue;
  value = tmp;
  return k_Read;
}

template <class T>
ReadError ExchangeList(CBlock& block, bool reading, const AString& key, std::vector<T>& value, TExcRq rq) {
  if (!reading) {
    CBlock_func f(key);
    // The cast turns the proxy that std::vector<bool> yields into a plain bool, which CBlock_value
    // has a constructor for.
    for (const auto& v : value) f << CBlock_value(static_cast<T>(v));
    // An empty list is still written, as an item with no arguments, so it reads back as empty and
    // not as missing.
    block << f;
    return k_Read;
  }
  const CBlock_func* f = block.FindFunc(key);
  if (!f) {
    if (rq == k_Demand) throw ReadError(k_Missing);
    return k_Missing;
  }
  std::vector<T> tmp;
  for (const auto& a : *f) {
    if (a.IsNamed()) continue;
    T t{};
    if (!a.GetValue().Get(t)) return k_BadValue;
    tmp.push_back(t);
  }
  // Replaced only once all positional values converted: from ids(1, 'x', 3) a vector<int> gets
  // k_BadValue and keeps its old contents.
  value = std::move(tmp);
  return k_Read;
}

}  // namespace

ReadError DoDataExchange(CBlock& b, bool r, const AString& k, bool& v, TExcRq rq) { return ExchangeScalar(b, r, k, v, rq); }
ReadError DoDataExchange(CBlock& b, bool r, const AString& k, int& v, TExcRq rq) { return ExchangeScalar(b, r, k, v, rq); }
ReadError DoDataExchange(CBlock& b, bool r, const AString& k, long& v, TExcRq rq) { return ExchangeScalar(b, r, k, v, rq); }
ReadError DoDataExchange(CBlock& b, bool r, const AString& k, long long& v, TExcRq rq) { return ExchangeScalar(b, r, k, v, rq); }
ReadError DoDataExchange(CBlock& b, bool r, const AString& k, double& v, TExcRq rq) { return ExchangeScalar(b, r, k, v, rq); }
ReadError DoDataExchange(CBlock& b, bool r, const AString& k, AString& v, TExcRq rq) { return ExchangeScalar(b, r, k, v, rq); }

ReadError DoDataExchange(CBlock& b, bool r, const AString& k, unsigned& v, TExcRq rq) {
  // Goes through long long because int cannot hold the upper half of unsigned. On reading, -1 and
  // 4294967296 both answer k_BadValue, with v untouched.
  long long tmp = v;
  ReadError e = ExchangeScalar(b, r, k, tmp, rq);
  if (r && e == k_Read) {
    if (tmp < 0 || tmp > static_cast<long long>(std::numeric_limits<unsigned>::max())) return k_BadValue;
    v = static_cast<unsigned>(tmp);
  }
  return e;
}

ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, CBlock& value, TExcRq rq) {
  if (!reading) {
    CBlock copy(value);
    copy.SetName(key);
    block << std::move(copy);
    return k_Read;
  }
  const CBlock* sub = block.FindBlock(key);
  if (!sub) {
    if (rq == k_Demand) throw ReadError(k_Missing);
    return k_Missing;
  }
  value = *sub;
  return k_Read;
}

ReadError DoDataExchange(CBlock& b, bool r, const AString& k, std::vector<double>& v, TExcRq rq) { return ExchangeList(b, r, k, v, rq); }
ReadError DoDataExchange(CBlock& b, bool r, const AString& k, std::vector<int>& v, TExcRq rq) { return ExchangeList(b, r, k, v, rq); }
ReadError DoDataExchange(CBlock& b, bool r, const AString& k, std::vector<AString>& v, TExcRq rq) { return ExchangeList(b, r, k, v, rq); }

ReadError DoDataExchange(CBlock& b, bool r, const AString& k, std::vector<bool>& v, TExcRq rq) { return ExchangeList(b, r, k, v, rq); }

AString CStreamio_object::Pack() const {
  CBlock b(GetItemName());
  WriteToBlock(b);
  return b.Pack();
}

ReadError CStreamio_object::Unpack(const AString& text, AString* error) {
  CBlock b;
  ReadError e = CBlock::Unpack(text, b, error);
  if (e < 0) return e;
  return ReadFromBlock(b);
}

ReadError CStreamio_block_object::Read(const CBlock& block) {
  // DoDataExchange is one routine for both directions, so its block is not
  // const; reading only looks items up and leaves the block as it was.
  ReadError e = DoDataExchange(const_cast<CBlock&>(block), true);
  // Skipped when the exchange throws for a demanded key; GetLastReadError() then still gives the
  // earlier result.
  RecordError(e);
  return e;
}

bool CStreamio_block_object::Write(CBlock& block) const {
  // The same routine writing: it appends to `block` and must leave the object
  // as it was, which is what const promises. Exchange routines record their
  // result on both directions, so the last read result is put back.
  auto* self = const_cast<CStreamio_block_object*>(this);
  const ReadError lastRead = m_LastError;
  self->DoDataExchange(block, false);
  // m_LastError is written here despite const, so two threads must not write the same object at
  // once.
  self->m_LastError = lastRead;
  return true;
}

// Fills a separate block first, so the parent gets the whole block or, if the exchange throws,
// nothing.
bool CStreamio_block_object::WriteInto(CBlock& parent) const {
  CBlock b(GetItemName());
  if (!Write(b)) return false;
  parent << std::move(b);
  return true;
}

}  // namespace io
