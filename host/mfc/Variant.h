// Variant: the value that crosses the scripting boundary (the host's VARIANT).
//
// A Variant is empty, a bool, a 64-bit integer, a double, a text, an array of
// Variants, a named record (a name and an ordered list of named fields) or a
// script object. Copies are deep except for objects, which are shared (a
// script object lives as long as any Variant refers to it).
//
//   Variant v = Variant::MakeArray({Variant(3), Variant(L"Box1")});
//   Variant r = Variant::MakeRecord(L"Setup1", {{L"Enabled", Variant(true)}});
//   int32_t n = 0;
//   if (v.GetArray()->at(0).GetInt(n)) { ... }
//
// The getters answer false (and leave the target alone) when the value is of
// another kind; the only conversions are int -> double and int 0/1 -> bool.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "host/plinth/AString.h"

// A script object handed through a Variant (COM's IDispatch). Script layers
// derive their objects from it; the base only names the object for printing.
class IDispatch {
public:
  virtual ~IDispatch() = default;
  virtual AString GetScriptObjectName() const { return AString(L"object"); }
};

enum class VariantType { Empty, Bool, Int, Double, String, Array, Record, Object };

class Variant {
public:
  using ArrayType = std::vector<Variant>;
  struct RecordType {
    AString name;
    std::vector<std::pair<AString, Variant>> fields;
    // The first field of that name (ASCII case-insensitive), or null.
    const Variant* Find(const AString& fieldName) const;
    friend bool operator==(const RecordType& a, const RecordType& b);
  };

  Variant() = default;
  Variant(bool v) : m_V(v) {}
  Variant(int v) : m_V(static_cast<std::int64_t>(v)) {}
  // Integers are kept exactly, whatever their width; GetInt into 32 bits
  // answers false for one outside that range.
  Variant(long v) : m_V(static_cast<std::int64_t>(v)) {}
  Variant(long long v) : m_V(static_cast<std::int64_t>(v)) {}
  Variant(double v) : m_V(v) {}
  Variant(const AString& v) : m_V(v) {}
  Variant(const wchar_t* v) : m_V(AString(v)) {}
  Variant(const char* utf8) : m_V(AString(utf8)) {}
  Variant(std::nullptr_t) = delete;

  static Variant MakeArray(ArrayType items);
  static Variant MakeRecord(const AString& name, std::vector<std::pair<AString, Variant>> fields);
  static Variant MakeObject(std::shared_ptr<IDispatch> object);

  VariantType GetType() const;
  bool IsEmpty() const { return GetType() == VariantType::Empty; }
  bool IsScalar() const;  // bool, int, double or text
  bool IsArray() const { return GetType() == VariantType::Array; }
  bool IsRecord() const { return GetType() == VariantType::Record; }
  bool IsObject() const { return GetType() == VariantType::Object; }

  bool GetBool(bool& out) const;
  // Into 32 bits (also the documented 32-bit `long`): false outside that range.
  bool GetInt(std::int32_t& out) const;
  bool GetInt(long& out) const;
  // The full 64-bit integer.
  bool GetInt(long long& out) const;
  bool GetDouble(double& out) const;
  bool GetString(AString& out) const;

  // Null when the Variant is of another kind.
  const ArrayType* GetArray() const;
  ArrayType* GetArrayForEdit();
  const RecordType* GetRecord() const;
  RecordType* GetRecordForEdit();
  std::shared_ptr<IDispatch> GetObject() const;

  void Clear() { m_V = std::monostate{}; }

  // Equality is deep; doubles compare by value, objects by identity.
  friend bool operator==(const Variant& a, const Variant& b);

  // A readable one-line form for messages and tests: 3, 2.5, true, "text",
  // [1, 2], Name{a: 1, b: "x"}, <object name>.
  AString ToDisplayText() const;
  // A text in double quotes with '"', '\\' and line breaks escaped, as script
  // lines show it.
  static AString QuoteText(const AString& s);

private:
  // Arrays and records are boxed so that Variant stays a complete type.
  struct ArrayBox { ArrayType items; };
  struct RecordBox { RecordType record; };
  using Storage = std::variant<std::monostate, bool, std::int64_t, double, AString,
                               std::shared_ptr<ArrayBox>, std::shared_ptr<RecordBox>,
                               std::shared_ptr<IDispatch>>;
  Storage m_V;

public:
  Variant(const Variant& o);
  Variant& operator=(const Variant& o);
  Variant(Variant&&) noexcept = default;
  Variant& operator=(Variant&&) noexcept = default;
};

// The COM spelling used in script back-end signatures.
using VARIANT = Variant;
