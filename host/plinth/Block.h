// The block store: named, ordered, nested project data.
//
// A CBlock holds items in order: named values ("Name"='Port1'), function items
// (point(1, 2) or edge(h=0.5, 1, 2)), value lists (ids[1, 2, 3]) and sub-blocks.
// Every persistent object reads and writes its keys through io::DoDataExchange,
// which answers an io::ReadError: 0 read, 2 key missing (the value is left as it
// was), negative for a value that is there but damaged (also left as it was).
//
//   io::CBlock b(L"Port");
//   io::DoDataExchange(b, false, L"Name", name);      // write
//   io::ReadError r = io::DoDataExchange(b, true, L"Name", name);  // read
//   const io::CBlock* sub = io::FindBlockInBlock_G(b, L"outline");
//
// Item names are matched exactly. The text form (files, Pack/Unpack) is in
// BlockText.h and docs/block-format.md; it reads back exactly what was written.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "host/plinth/AString.h"

namespace io {

// 0 read, 2 missing, negative damaged. Thrown (as this int) only by readers
// that demand a key which is missing.
using ReadError = int;
inline constexpr ReadError k_Read = 0;
inline constexpr ReadError k_Missing = 2;
inline constexpr ReadError k_BadValue = -1;

// Requirement of an exchange: 0 throws nothing; k_Demand throws ReadError 2
// when reading finds the key missing.
using TExcRq = int;
inline constexpr TExcRq k_NoThrow = 0;
inline constexpr TExcRq k_Demand = 1;

// An immutable text shared by its copies. Item names and texts repeat a great
// deal in project data (every port has a "BoundType", most of them 'Wave Port'),
// so items hold a counted pointer and the reader keeps one copy of each text it
// meets often; a copy of a block copies pointers, not texts. The empty text
// needs no allocation.
class CBlock_text {
public:
  CBlock_text() = default;
  explicit CBlock_text(AString text);
  CBlock_text(const CBlock_text& o) noexcept : m_Rep(o.m_Rep) { AddRef(); }
  CBlock_text(CBlock_text&& o) noexcept : m_Rep(o.m_Rep) { o.m_Rep = nullptr; }
  CBlock_text& operator=(const CBlock_text& o) noexcept {
    CBlock_text(o).swap(*this);
    return *this;
  }
  CBlock_text& operator=(CBlock_text&& o) noexcept {
    CBlock_text(std::move(o)).swap(*this);
    return *this;
  }
  ~CBlock_text() { Release(); }
  void swap(CBlock_text& o) noexcept { std::swap(m_Rep, o.m_Rep); }

  const AString& str() const { return m_Rep ? m_Rep->text : EmptyString(); }
  bool empty() const { return !m_Rep || m_Rep->text.empty(); }
  // A present but empty text, told apart from no text at all (an argument
  // named '' against a positional one).
  static CBlock_text EmptyPresent();
  bool IsPresent() const { return m_Rep != nullptr; }
  friend bool operator==(const CBlock_text& a, const CBlock_text& b) { return a.m_Rep == b.m_Rep || a.str() == b.str(); }

private:
  struct Rep {
    explicit Rep(AString t) : text(std::move(t)) {}
    std::atomic<std::size_t> refs{1};
    AString text;
  };
  void AddRef() const noexcept {
    if (m_Rep) m_Rep->refs.fetch_add(1, std::memory_order_relaxed);
  }
  void Release() noexcept {
    if (m_Rep && m_Rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_Rep;
  }
  static const AString& EmptyString();
  Rep* m_Rep = nullptr;
};

// One scalar value: bool, integer, double or text. The kind is kept so that the
// text form reads back to the same kind and the same bits. Sixteen bytes: a
// text is held as a shared CBlock_text.
class CBlock_value {
public:
  using Storage = std::variant<bool, long long, double, CBlock_text>;
  CBlock_value() : m_V(static_cast<long long>(0)) {}
  CBlock_value(bool v) : m_V(v) {}
  CBlock_value(int v) : m_V(static_cast<long long>(v)) {}
  CBlock_value(long v) : m_V(static_cast<long long>(v)) {}
  CBlock_value(long long v) : m_V(static_cast<long long>(v)) {}
  CBlock_value(unsigned v) : m_V(static_cast<long long>(v)) {}
  CBlock_value(double v) : m_V(v) {}
  CBlock_value(const AString& v) : m_V(CBlock_text(v)) {}
  CBlock_value(AString&& v) : m_V(CBlock_text(std::move(v))) {}
  CBlock_value(const wchar_t* v) : m_V(CBlock_text(AString(v))) {}
  // UTF-8 text (without this a narrow literal would silently become a bool).
  CBlock_value(const char* utf8) : m_V(CBlock_text(AString(utf8))) {}
  CBlock_value(CBlock_text v) : m_V(std::move(v)) {}

  bool IsBool() const { return std::holds_alternative<bool>(m_V); }
  bool IsInt() const { return std::holds_alternative<long long>(m_V); }
  bool IsDouble() const { return std::holds_alternative<double>(m_V); }
  bool IsString() const { return std::holds_alternative<CBlock_text>(m_V); }
  // The text of a text value, null for other kinds (no copy).
  const AString* GetText() const {
    const CBlock_text* t = std::get_if<CBlock_text>(&m_V);
    return t ? &t->str() : nullptr;
  }
  bool IsNumber() const { return IsInt() || IsDouble(); }

  // Conversions answer false (and leave `out` alone) when the value is of
  // another kind: numbers convert to double; integral doubles and bools to
  // integers; 0/1 integers to bool; anything to its text.
  bool GetDouble(double& out) const;
  bool GetInt(long long& out) const;
  bool GetInt(int& out) const;
  bool GetInt(long& out) const;
  bool GetBool(bool& out) const;
  bool GetString(AString& out) const;
  bool Get(double& out) const { return GetDouble(out); }
  bool Get(int& out) const { return GetInt(out); }
  bool Get(long& out) const { return GetInt(out); }
  bool Get(long long& out) const { return GetInt(out); }
  bool Get(bool& out) const { return GetBool(out); }
  bool Get(AString& out) const { return GetString(out); }

  const Storage& get() const { return m_V; }
  friend bool operator==(const CBlock_value& a, const CBlock_value& b);

private:
  Storage m_V;
};

class CBlock;
class CBlockTextWriter;
class CBlock_func;
class CBlock_named_value;
class CBlock_vec;

// Base of every item of a block.
class CBlock_item {
public:
  enum ItemType { k_NamedValue, k_Func, k_Vec, k_Block };
  explicit CBlock_item(AString name) : m_Name(std::move(name)) {}
  explicit CBlock_item(CBlock_text name) : m_Name(std::move(name)) {}
  virtual ~CBlock_item() = default;
  virtual ItemType GetType() const = 0;
  virtual std::unique_ptr<CBlock_item> Clone() const = 0;
  virtual bool Equals(const CBlock_item& o) const = 0;
  const AString& GetName() const { return m_Name.str(); }
  void SetName(const AString& n) { m_Name = CBlock_text(n); }
  void SetName(CBlock_text n) { m_Name = std::move(n); }
  const CBlock_text& GetNameText() const { return m_Name; }

  const CBlock* AsBlock() const;
  const CBlock_func* AsFunc() const;
  const CBlock_named_value* AsNamedValue() const;
  const CBlock_vec* AsVec() const;

protected:
  CBlock_item(const CBlock_item&) = default;
  CBlock_item& operator=(const CBlock_item&) = default;
  // Moves must not throw, or vectors of items and arguments copy on growth.
  CBlock_item(CBlock_item&&) noexcept = default;
  CBlock_item& operator=(CBlock_item&&) noexcept = default;

private:
  CBlock_text m_Name;
};

// One named value.
class CBlock_named_value : public CBlock_item {
public:
  CBlock_named_value(AString name, CBlock_value v) : CBlock_item(std::move(name)), m_Value(std::move(v)) {}
  CBlock_named_value(CBlock_text name, CBlock_value v) : CBlock_item(std::move(name)), m_Value(std::move(v)) {}
  ItemType GetType() const override { return k_NamedValue; }
  std::unique_ptr<CBlock_item> Clone() const override { return std::make_unique<CBlock_named_value>(*this); }
  bool Equals(const CBlock_item& o) const override;
  const CBlock_value& GetValue() const { return m_Value; }
  void SetValue(CBlock_value v) { m_Value = std::move(v); }

private:
  CBlock_value m_Value;
};

// Reads or writes one named value. Write: (name, value). Read: (name, &target);
// after `block >> manip` GetStatus() is 0, 2 (missing; target untouched) or -1
// (wrong kind; target untouched).
template <class T>
class CNamed_value_manip {
public:
  CNamed_value_manip(AString name, const T& value) : m_Name(std::move(name)), m_Value(value) {}
  CNamed_value_manip(AString name, T* target) : m_Name(std::move(name)), m_Target(target) {}
  const AString& GetName() const { return m_Name; }
  const T& GetValue() const { return m_Value; }
  ReadError GetStatus() const { return m_Status; }
  // Takes the value from an item found by name (null: missing).
  ReadError ReadFrom(const CBlock_named_value* item) {
    if (!item) return m_Status = k_Missing;
    T v{};
    if (!item->GetValue().Get(v)) return m_Status = k_BadValue;
    if (m_Target) *m_Target = v;
    m_Value = v;
    return m_Status = k_Read;
  }

private:
  AString m_Name;
  T m_Value{};
  T* m_Target = nullptr;
  ReadError m_Status = k_Missing;
};

// One positional or named argument of a function item. A positional argument
// has no name text at all; a named one always has one, if only an empty one.
class CBlock_func_arg {
public:
  CBlock_func_arg(CBlock_value v) : m_NV(CBlock_text(), std::move(v)) {}
  CBlock_func_arg(AString name, CBlock_value v) : m_NV(NameText(std::move(name)), std::move(v)) {}
  CBlock_func_arg(CBlock_text name, CBlock_value v)
      : m_NV(name.IsPresent() ? std::move(name) : CBlock_text::EmptyPresent(), std::move(v)) {}
  bool IsNamed() const { return m_NV.GetNameText().IsPresent(); }
  const AString& GetName() const { return m_NV.GetName(); }
  const CBlock_value& GetValue() const { return m_NV.GetValue(); }
  const CBlock_named_value& AsNamedValue() const { return m_NV; }
  friend bool operator==(const CBlock_func_arg& a, const CBlock_func_arg& b) {
    return a.IsNamed() == b.IsNamed() && a.GetName() == b.GetName() && a.GetValue() == b.GetValue();
  }

private:
  static CBlock_text NameText(AString name) {
    return name.empty() ? CBlock_text::EmptyPresent() : CBlock_text(std::move(name));
  }
  CBlock_named_value m_NV;
};

// A named function item of positional (and optionally named) values.
class CBlock_func : public CBlock_item {
public:
  explicit CBlock_func(AString name) : CBlock_item(std::move(name)) {}
  explicit CBlock_func(CBlock_text name) : CBlock_item(std::move(name)) {}
  ItemType GetType() const override { return k_Func; }
  std::unique_ptr<CBlock_item> Clone() const override { return std::make_unique<CBlock_func>(*this); }
  bool Equals(const CBlock_item& o) const override;

  CBlock_func& operator<<(const CBlock_value& v) { m_Args.emplace_back(v); return *this; }
  template <class T>
  CBlock_func& operator<<(const CNamed_value_manip<T>& m) { m_Args.emplace_back(m.GetName(), CBlock_value(m.GetValue())); return *this; }
  // Reads a named argument (see CNamed_value_manip).
  template <class T>
  const CBlock_func& operator>>(CNamed_value_manip<T>& m) const { m.ReadFrom(FindNamed(m.GetName())); return *this; }
  template <class T>
  const CBlock_func& operator>>(CNamed_value_manip<T>&& m) const { m.ReadFrom(FindNamed(m.GetName())); return *this; }
  void AddNamed(const AString& name, const CBlock_value& v) { m_Args.emplace_back(name, v); }
  // Appends a positional or named argument (moved in).
  void AddArg(CBlock_func_arg a) { m_Args.push_back(std::move(a)); }
  void ReserveArgs(size_t n) { m_Args.reserve(n); }

  // Reads the next positional value after the cursor; false when there is none
  // (or it does not convert, in which case the cursor stays on it).
  template <class T>
  bool QueryUnamedValues(T& out) const {
    while (m_Cursor < m_Args.size() && m_Args[m_Cursor].IsNamed()) ++m_Cursor;
    if (m_Cursor >= m_Args.size()) return false;
    if (!m_Args[m_Cursor].GetValue().Get(out)) return false;
    ++m_Cursor;
    return true;
  }
  void ResetCursor() const { m_Cursor = 0; }

  const std::vector<CBlock_func_arg>& GetArgs() const { return m_Args; }
  auto begin() const { return m_Args.begin(); }
  auto end() const { return m_Args.end(); }
  size_t GetNumArgs() const { return m_Args.size(); }
  size_t GetNumUnnamed() const;
  const CBlock_func_arg& GetArg(size_t i) const { return m_Args.at(i); }
  const CBlock_named_value* FindNamed(const AString& name) const;

private:
  std::vector<CBlock_func_arg> m_Args;
  mutable size_t m_Cursor = 0;
};

// A named list of values.
class CBlock_vec : public CBlock_item {
public:
  explicit CBlock_vec(AString name) : CBlock_item(std::move(name)) {}
  explicit CBlock_vec(CBlock_text name) : CBlock_item(std::move(name)) {}
  ItemType GetType() const override { return k_Vec; }
  std::unique_ptr<CBlock_item> Clone() const override { return std::make_unique<CBlock_vec>(*this); }
  bool Equals(const CBlock_item& o) const override;
  CBlock_vec& operator<<(const CBlock_value& v) { m_Values.push_back(v); return *this; }
  template <class T>
  void AppendValues(const std::vector<T>& vs) { for (const auto& v : vs) m_Values.emplace_back(v); }
  // All values as T; false (out untouched) when any does not convert.
  template <class T>
  bool QueryValues(std::vector<T>& out) const {
    std::vector<T> tmp;
    tmp.reserve(m_Values.size());
    for (const auto& v : m_Values) {
      T t{};
      if (!v.Get(t)) return false;
      tmp.push_back(t);
    }
    out = std::move(tmp);
    return true;
  }
  const std::vector<CBlock_value>& GetValues() const { return m_Values; }
  std::vector<CBlock_value>& GetValues() { return m_Values; }

private:
  std::vector<CBlock_value> m_Values;
};

// A handle to a function or other item that is being built before it is
// appended (the block keeps a copy when it is appended).
template <class T>
class CBlock_ptr {
public:
  CBlock_ptr() = default;
  explicit CBlock_ptr(T* p) : m_P(p) {}
  explicit CBlock_ptr(std::shared_ptr<T> p) : m_P(std::move(p)) {}
  T* operator->() const { return m_P.get(); }
  T& operator*() const { return *m_P; }
  T* get() const { return m_P.get(); }
  explicit operator bool() const { return static_cast<bool>(m_P); }

private:
  std::shared_ptr<T> m_P;
};

// A named, ordered list of items. Copies are deep.
class CBlock : public CBlock_item {
public:
  CBlock() : CBlock_item(AString()) {}
  explicit CBlock(AString name) : CBlock_item(std::move(name)) {}
  explicit CBlock(CBlock_text name) : CBlock_item(std::move(name)) {}
  CBlock(const wchar_t* name) : CBlock_item(AString(name)) {}
  CBlock(const CBlock& o);
  CBlock& operator=(const CBlock& o);
  CBlock(CBlock&&) noexcept = default;
  CBlock& operator=(CBlock&&) noexcept = default;

  ItemType GetType() const override { return k_Block; }
  std::unique_ptr<CBlock_item> Clone() const override { return std::make_unique<CBlock>(*this); }
  bool Equals(const CBlock_item& o) const override;
  friend bool operator==(const CBlock& a, const CBlock& b) { return a.Equals(b); }

  // Appending.
  CBlock& operator<<(const CBlock& sub) { return Append(std::make_unique<CBlock>(sub)); }
  CBlock& operator<<(CBlock&& sub) { return Append(std::make_unique<CBlock>(std::move(sub))); }
  CBlock& operator<<(const CBlock_func& f) { return Append(std::make_unique<CBlock_func>(f)); }
  CBlock& operator<<(const CBlock_vec& v) { return Append(std::make_unique<CBlock_vec>(v)); }
  CBlock& operator<<(const CBlock_named_value& v) { return Append(std::make_unique<CBlock_named_value>(v)); }
  template <class T>
  CBlock& operator<<(const CBlock_ptr<T>& p) { if (p) *this << *p; return *this; }
  template <class T>
  CBlock& operator<<(const CNamed_value_manip<T>& m) {
    return Append(std::make_unique<CBlock_named_value>(m.GetName(), CBlock_value(m.GetValue())));
  }
  CBlock& Append(std::unique_ptr<CBlock_item> item);

  // Reading by name: fills a named sub-block or function item from the first
  // item of its name and kind; Found() tells whether there was one.
  const CBlock& operator>>(CBlock& target) const;
  const CBlock& operator>>(CBlock_func& target) const;
  template <class T>
  const CBlock& operator>>(CNamed_value_manip<T>& m) const { m.ReadFrom(FindNamedValue(m.GetName())); m_Found = m.GetStatus() == k_Read; return *this; }
  template <class T>
  const CBlock& operator>>(CNamed_value_manip<T>&& m) const { return *this >> m; }
  bool Found() const { return m_Found; }

  // Walking the items in order.
  size_t size() const { return m_Items.size(); }
  bool empty() const { return m_Items.empty(); }
  const CBlock_item& GetItem(size_t i) const { return *m_Items.at(i); }
  auto begin() const { return m_Items.begin(); }
  auto end() const { return m_Items.end(); }
  void clear() { m_Items.clear(); }
  // Makes room for `n` items in all (no change to the items).
  void Reserve(size_t n) { m_Items.reserve(n); }
  // Removes every item of that name; answers how many.
  size_t RemoveItems(const AString& name);

  // The first item of a name and kind, or null.
  const CBlock* FindBlock(const AString& name) const;
  CBlock* FindBlockForEdit(const AString& name);
  const CBlock_func* FindFunc(const AString& name) const;
  const CBlock_named_value* FindNamedValue(const AString& name) const;
  const CBlock_vec* FindVec(const AString& name) const;
  const CBlock_item* FindItem(const AString& name) const;

  // The text form (see BlockText.h): Pack gives the text of this block;
  // Unpack parses one block from text, answering 0 or a negative ReadError
  // with a message naming the line.
  AString Pack() const;
  static ReadError Unpack(const AString& text, CBlock& out, AString* error = nullptr);

private:
  std::vector<std::unique_ptr<CBlock_item>> m_Items;
  mutable bool m_Found = false;
};

// Look-ups of the host (null when absent).
const CBlock* FindBlockInBlock_G(const CBlock& parent, const AString& name);
const CBlock_func* FindFuncInBlock_G(const CBlock& parent, const AString& name);
const CBlock_named_value* FindNamedValueInBlock_G(const CBlock& parent, const AString& name);
const CBlock_named_value* FindNamedValueInFunc_G(const CBlock_func& func, const AString& name);
// Appends a function item with no arguments.
void WriteFunc0_G(CBlock& block, const AString& name);

// Reads the first sizeof...(T) positional arguments of a function; false (all
// targets untouched) when there are fewer or one does not convert.
template <class... T>
bool ReadFuncArgs_T(const CBlock_func& f, T&... out) {
  std::vector<const CBlock_value*> vals;
  for (const auto& a : f)
    if (!a.IsNamed()) vals.push_back(&a.GetValue());
  if (vals.size() < sizeof...(T)) return false;
  std::tuple<T...> tmp;
  bool ok = true;
  size_t i = 0;
  std::apply([&](auto&... t) { ((ok = ok && vals[i++]->Get(t)), ...); }, tmp);
  if (!ok) return false;
  std::tie(out...) = tmp;
  return true;
}

// Accumulates results: converts to 0 only when every result added was 0;
// otherwise the most negative result, or else the first non-zero one.
class CReadError {
public:
  CReadError() = default;
  CReadError(ReadError e) { *this += e; }
  CReadError& operator+=(ReadError e);
  operator ReadError() const { return m_Worst < 0 ? m_Worst : m_First; }
  bool IsOK() const { return m_First == 0 && m_Worst == 0; }

private:
  ReadError m_First = 0;
  ReadError m_Worst = 0;
};

// Exchanges: reading fills `value` when the key is present and converts, and
// leaves it unchanged otherwise; writing appends the key and value (answer 0).
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, bool& value, TExcRq rq = k_NoThrow);
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, int& value, TExcRq rq = k_NoThrow);
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, long& value, TExcRq rq = k_NoThrow);
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, long long& value, TExcRq rq = k_NoThrow);
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, unsigned& value, TExcRq rq = k_NoThrow);
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, double& value, TExcRq rq = k_NoThrow);
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, AString& value, TExcRq rq = k_NoThrow);
// A sub-block: reading copies the sub-block of that name (renamed to key).
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, CBlock& value, TExcRq rq = k_NoThrow);
// List-form keys: a function item whose positional values are the elements.
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, std::vector<double>& value, TExcRq rq = k_NoThrow);
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, std::vector<int>& value, TExcRq rq = k_NoThrow);
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, std::vector<bool>& value, TExcRq rq = k_NoThrow);
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, std::vector<AString>& value, TExcRq rq = k_NoThrow);

// An enumeration stored by its name from a table of (value, name) pairs; a
// name not in the table is a bad value (-1). Names match without regard to case.
template <class E>
ReadError DoDataExchangeEnum(CBlock& block, bool reading, const AString& key, E& value,
                             const std::vector<std::pair<E, AString>>& table, TExcRq rq = k_NoThrow) {
  if (!reading) {
    for (const auto& [e, name] : table)
      if (e == value) { block << CBlock_named_value(key, CBlock_value(name)); return k_Read; }
    block << CBlock_named_value(key, CBlock_value(static_cast<long long>(value)));
    return k_Read;
  }
  // A value outside the table was written as its number; it reads back as such.
  if (const CBlock_named_value* nv = block.FindNamedValue(key); nv && nv->GetValue().IsInt()) {
    long long n = 0;
    nv->GetValue().GetInt(n);
    value = static_cast<E>(n);
    return k_Read;
  }
  AString text;
  ReadError r = DoDataExchange(block, true, key, text, rq);
  if (r != k_Read) return r;
  for (const auto& [e, name] : table)
    if (name.CompareNoCase(text) == 0) { value = e; return k_Read; }
  return k_BadValue;
}

// Base of objects that can be written into a block's text and read back.
class CStreamio_object {
public:
  virtual ~CStreamio_object() = default;
  // The name of the object's block.
  virtual AString GetItemName() const = 0;
  // Fills `block` (named GetItemName()) with the object's keys; false when
  // nothing is to be written.
  virtual bool WriteToBlock(CBlock& block) const = 0;
  virtual ReadError ReadFromBlock(const CBlock& block) = 0;
  // Writes the object's block (begin, keys, end) straight as block text, the
  // very text of WriteToBlock's block, for objects too large to build as a
  // tree first. False, having written nothing, when the object does not do
  // this (the default) or has nothing to write: writers then go through
  // WriteToBlock.
  virtual bool WriteText(CBlockTextWriter& out) const { return false; }
  // The object's block as text, and back (0 or a negative ReadError).
  AString Pack() const;
  ReadError Unpack(const AString& text, AString* error = nullptr);
};

class CStreamio_item_object : public CStreamio_object {};

// Persistent object whose keys go through one DoDataExchange routine.
class CStreamio_block_object : public CStreamio_item_object {
public:
  virtual ReadError DoDataExchange(CBlock& block, bool reading) = 0;
  // Runs DoDataExchange reading; keeps and answers the result.
  ReadError Read(const CBlock& block);
  // Runs DoDataExchange writing into `block`; true when the block is to be appended.
  bool Write(CBlock& block) const;
  // Writes the object's block (named GetItemName()) into a parent block.
  bool WriteInto(CBlock& parent) const;

  bool WriteToBlock(CBlock& block) const override { return Write(block); }
  ReadError ReadFromBlock(const CBlock& block) override { return Read(block); }

  bool IsInScripting() const { return m_InScripting; }
  void SetIsInScripting(bool s) { m_InScripting = s; }
  void RecordError(ReadError e) { m_LastError = e; }
  ReadError GetLastReadError() const { return m_LastError; }

private:
  bool m_InScripting = false;
  ReadError m_LastError = k_Read;
};

}  // namespace io
