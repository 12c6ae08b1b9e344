/*
 * Stores one value of several kinds in a std::variant and answers typed questions about it. The
 * Make functions put arrays and records into shared boxes, and copy assignment clones those boxes,
 * so two Variants don't share contents unless they hold the same script object. Getters test the
 * stored alternative first and write to the target only on success. Comparison and printing
 * recurse through arrays and records by way of the same operators on the elements.
 */
#include "host/mfc/Variant.h"

#include <climits>


Variant::Variant(const Variant& o) { *this = o; }

// Copying the shared_ptr alone would let an edit through GetArrayForEdit show up in both Variants,
// so a new box is built. Copying the box copies its elements through this same operator, which
// makes nested arrays and records deep copies too.
Variant& Variant::operator=(const Variant& o) {
  if (this == &o) return *this;
  if (auto a = std::get_if<std::shared_ptr<ArrayBox>>(&o.m_V)) {
    m_V = std::make_shared<ArrayBox>(**a);
  } else if (auto r = std::get_if<std::shared_ptr<RecordBox>>(&o.m_V)) {
    m_V = std::make_shared<RecordBox>(**r);
  } else {
    m_V = o.m_V;
  }
  return *this;
}

Variant Variant::MakeArray(ArrayType items) {
  Variant v;
  v.m_V = std::make_shared<ArrayBox>(ArrayBox{std::move(items)});
  return v;
}

Variant Variant::MakeRecord(const AString& name, std::vector<std::pair<AString, Variant>> fields) {
  Variant v;
  v.m_V = std::make_shared<RecordBox>(RecordBox{RecordType{name, std::move(fields)}});
  return v;
}

Variant Variant::MakeObject(std::shared_ptr<IDispatch> object) {
  Variant v;
  // A null object leaves the result Empty, which is why ToDisplayText can dereference the object
  // without a check.
  if (object) v.m_V = std::move(object);
  return v;
}

VariantType Variant::GetType() const {
  // The case numbers are the positions of the alternatives in Storage. Reordering or inserting an
  // alternative there means renumbering here.
  switch (m_V.index()) {
    case 0: return VariantType::Empty;
    case 1: return VariantType::Bool;
    case 2: return VariantType::Int;
    case 3: return VariantType::Double;
    case 4: return VariantType::String;
    case 5: return VariantType::Array;
    case 6: return VariantType::Record;
    default: return VariantType::Object;
  }
}

bool Variant::IsScalar() const {
  VariantType t = GetType();
  return t == VariantType::Bool || t == VariantType::Int || t == VariantType::Double || t == VariantType::String;
}

bool Variant::GetBool(bool& out) const {
  if (auto b = std::get_if<bool>(&m_V)) { out = *b; return true; }
  if (auto i = std::get_if<std::int64_t>(&m_V)) {
    // Only 0 and 1 convert; an integer 2 answers false instead of counting as true.
    if (*i == 0 || *i == 1) { out = *i == 1; return true; }
  }
  return false;
}

bool Variant::GetInt(std::int32_t& out) const {
  auto i = std::get_if<std::int64_t>(&m_V);
  // The check comes before the cast, so 3000000000 is refused instead of wrapping to a negative
  // number.
  if (!i || *i < INT32_MIN || *i > INT32_MAX) return false;
  out = static_cast<std::int32_t>(*i);
  return true;
}

bool Variant::GetInt(long long& out) const {
  auto i = std::get_if<std::int64_t>(&m_V);
  if (!i) return false;
  out = *i;
  return true;
}

bool Variant::GetInt(long& out) const {
  // Goes through the 32-bit overload even where long has 64 bits, so the accepted range is the
  // same on each platform.
  std::int32_t i = 0;
  if (!GetInt(i)) return false;
  out = i;
  return true;
}

bool Variant::GetDouble(double& out) const {
  if (auto d = std::get_if<double>(&m_V)) { out = *d; return true; }
  // Integers beyond 2^53 in magnitude may be rounded here, as a double can't hold them all
  // exactly.
  if (auto i = std::get_if<std::int64_t>(&m_V)) { out = static_cast<double>(*i); return true; }
  return false;
}

bool Variant::GetString(AString& out) const {
  if (auto s = std::get_if<AString>(&m_V)) { out = *s; return true; }
  return false;
}

const Variant::ArrayType* Variant::GetArray() const {
  auto a = std::get_if<std::shared_ptr<ArrayBox>>(&m_V);
  return a ? &(*a)->items : nullptr;
}

Variant::ArrayType* Variant::GetArrayForEdit() {
  // The pointer leads into this Variant's own box, so edits take effect in place. It dangles once
  // the Variant is cleared, reassigned or destroyed.
  auto a = std::get_if<std::shared_ptr<ArrayBox>>(&m_V);
  return a ? &(*a)->items : nullptr;
}

const Variant::RecordType* Variant::GetRecord() const {
  auto r = std::get_if<std::shared_ptr<RecordBox>>(&m_V);
  return r ? &(*r)->record : nullptr;
}

Variant::RecordType* Variant::GetRecordForEdit() {
  auto r = std::get_if<std::shared_ptr<RecordBox>>(&m_V);
  return r ? &(*r)->record : nullptr;
}

std::shared_ptr<IDispatch> Variant::GetObject() const {
  auto o = std::get_if<std::shared_ptr<IDispatch>>(&m_V);
  return o ? *o : nullptr;
}

const Variant* Variant::RecordType::Find(const AString& fieldName) const {
  for (const auto& [n, v] : fields)
    if (n.CompareNoCase(fieldName) == 0) return &v;
  return nullptr;
}

bool operator==(const Variant::RecordType& a, const Variant::RecordType& b) {
  // Fields compare pairwise in order, so {a: 1, b: 2} differs from {b: 2, a: 1}.
  return a.name == b.name && a.fields == b.fields;
}

bool operator==(const Variant& a, const Variant& b) {
  // Kinds must match before values are compared: the integer 1 equals neither 1.0 nor true,
  // although the getters would convert it.
  if (a.m_V.index() != b.m_V.index()) return false;
  // Boxes are compared by content, because == on the shared_ptrs would only tell whether both are
  // the same box.
  if (auto x = std::get_if<std::shared_ptr<Variant::ArrayBox>>(&a.m_V))
    return (*x)->items == std::get<std::shared_ptr<Variant::ArrayBox>>(b.m_V)->items;
  if (auto x = std::get_if<std::shared_ptr<Variant::RecordBox>>(&a.m_V))
    return (*x)->record == std::get<std::shared_ptr<Variant::RecordBox>>(b.m_V)->record;
  return a.m_V == b.m_V;
}

AString Variant::QuoteText(const AString& s) {
  AString out(L"\"");
  for (wchar_t c : s.str()) {
    // The text a"b comes out as "a\"b". A line break doesn't match this test, so it gets just the
    // one backslash added on the next line.
    if (c == L'"' || c == L'\\') out += L'\\';
    if (c == L'\n') { out += L"\\n"; continue; }
    out += c;
  }
  out += L'"';
  return out;
}

AString Variant::ToDisplayText() const {
  switch (GetType()) {
    case VariantType::Empty: return AString(L"empty");
    case VariantType::Bool: return AString(std::get<bool>(m_V) ? L"true" : L"false");
    case VariantType::Int: return AString(std::to_wstring(std::get<std::int64_t>(m_V)));
    case VariantType::Double: return AString::FromDouble(std::get<double>(m_V));
    case VariantType::String: return QuoteText(std::get<AString>(m_V));
    case VariantType::Array: {
      AString out(L"[");
      bool first = true;
      for (const auto& v : *GetArray()) {
        if (!first) out += L", ";
        first = false;
        // Nested texts are quoted as well, so the array of 1 and x prints as [1, "x"].
        out += v.ToDisplayText();
      }
      return out + L"]";
    }
    case VariantType::Record: {
      const RecordType* r = GetRecord();
      AString out = r->name + L"{";
      bool first = true;
      for (const auto& [n, v] : r->fields) {
        if (!first) out += L", ";
        first = false;
        out += n + L": " + v.ToDisplayText();
      }
      return out + L"}";
    }
    case VariantType::Object: {
      auto o = GetObject();
      return AString(L"<") + o->GetScriptObjectName() + L">";
    }
  }
  return AString();
}
