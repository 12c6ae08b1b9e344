/*
 * Holds script arguments as a tree of typed elements and converts it from and to variants, blocks,
 * streamed objects and script text. Values are leaves, lists and blocks hold child elements, and
 * the conversions call themselves for the children. Named list elements travel through variants as
 * unnamed records with a single field, which the import recognises and the export produces. A
 * child that cannot be converted stores the error in itself, and each caller copies it up until it
 * reaches the argument the user holds. Exports build their result aside and hand it over only on
 * success.
 */
#include "host/viewkit/ScriptArgInfo.h"

#include "host/plinth/Block.h"

namespace {

// A block value as a variant (and back).
Variant ValueToVariant_G(const io::CBlock_value& v) {
  // Whatever is not a bool, integer or double is read as text, so a further kind of block value
  // needs its own branch before the last line.
  const auto& st = v.get();
  if (auto b = std::get_if<bool>(&st)) return Variant(*b);
  if (auto i = std::get_if<long long>(&st)) return Variant(*i);
  if (auto d = std::get_if<double>(&st)) return Variant(*d);
  return Variant(*v.GetText());
}

// Accepts the four plain kinds only. Empty, object, array and record variants return false and
// leave out untouched; the caller words the error because it knows the names.
bool VariantToValue_G(const Variant& v, io::CBlock_value& out) {
  bool b = false;
  long long i = 0;
  double d = 0;
  AString s;
  switch (v.GetType()) {
    case VariantType::Bool: v.GetBool(b); out = io::CBlock_value(b); return true;
    case VariantType::Int: v.GetInt(i); out = io::CBlock_value(i); return true;
    case VariantType::Double: v.GetDouble(d); out = io::CBlock_value(d); return true;
    case VariantType::String: v.GetString(s); out = io::CBlock_value(s); return true;
    default: return false;
  }
}

// Gives error texts something to show in either case: "count" in quotes, or (unnamed) without
// them.
AString ArgLabel_G(const AString& name) {
  return name.empty() ? AString(L"(unnamed)") : AString(L"\"") + name + L"\"";
}

}  // namespace

AString ScriptArgInfo::QuoteScriptText(const AString& s) { return Variant::QuoteText(s); }


ScriptArgInfo::ScriptArgInfo(bool value, const AString& name) : m_Name(name), m_Type(k_Value), m_Value(value) {}
ScriptArgInfo::ScriptArgInfo(int value, const AString& name) : m_Name(name), m_Type(k_Value), m_Value(value) {}
ScriptArgInfo::ScriptArgInfo(long value, const AString& name) : m_Name(name), m_Type(k_Value), m_Value(value) {}
ScriptArgInfo::ScriptArgInfo(double value, const AString& name) : m_Name(name), m_Type(k_Value), m_Value(value) {}
ScriptArgInfo::ScriptArgInfo(const AString& value, const AString& name)
    : m_Name(name), m_Type(k_Value), m_Value(value) {}
// Without this overload a wide literal would pick the bool constructor, since a pointer converts
// to bool by a standard conversion, which ranks above the user-defined one to AString.
ScriptArgInfo::ScriptArgInfo(const wchar_t* value, const AString& name)
    : m_Name(name), m_Type(k_Value), m_Value(AString(value)) {}
// Sets the kind without content; the block constructor uses it to start a list that it then fills.
ScriptArgInfo::ScriptArgInfo(ArgType type, const AString& name) : m_Name(name), m_Type(type) {}

ScriptArgInfo::ScriptArgInfo(const std::vector<ScriptArgInfo>& elements, const AString& name)
    : m_Name(name), m_Type(k_ArgList), m_Elements(elements) {}

// Each text becomes an unnamed value element. The type k_TextList records where the list came
// from; the exports treat it like k_ArgList.
ScriptArgInfo::ScriptArgInfo(const std::vector<AString>& texts, const AString& name)
    : m_Name(name), m_Type(k_TextList) {
  for (const auto& t : texts) m_Elements.emplace_back(t, AString());
}

ScriptArgInfo::ScriptArgInfo(const std::vector<int>& values, const AString& name)
    : m_Name(name), m_Type(k_ArgList) {
  for (int v : values) m_Elements.emplace_back(v, AString());
}

ScriptArgInfo::ScriptArgInfo(const std::vector<double>& values, const AString& name)
    : m_Name(name), m_Type(k_ArgList) {
  for (double v : values) m_Elements.emplace_back(v, AString());
}

// Lets the object write itself into a block and then takes over that block through the block
// constructor. If the write reports false, its partial output is thrown away.
ScriptArgInfo::ScriptArgInfo(io::CStreamio_block_object& obj) : m_Type(k_Block) {
  io::CBlock block(obj.GetItemName());
  // The scripting flag is switched for the write only (hence the non-const
  // object); the object's data is not touched.
  bool wasScripting = obj.IsInScripting();
  obj.SetIsInScripting(true);
  try {
    if (!obj.Write(block)) block.clear();
  } catch (...) {
    // The flag must go back to its former value on this path too, or the object would stay in
    // scripting mode after a failed write.
    obj.SetIsInScripting(wasScripting);
    throw;
  }
  obj.SetIsInScripting(wasScripting);
  *this = ScriptArgInfo(block);
}

// Each block item becomes one element in the same order, and nested blocks come back to this
// constructor.
ScriptArgInfo::ScriptArgInfo(const io::CBlock& block) : m_Name(block.GetName()), m_Type(k_Block) {
  // Every item of a block has a name, even an empty one: its element is named.
  for (const auto& item : block) {
    switch (item->GetType()) {
      case io::CBlock_item::k_NamedValue:
        m_Elements.emplace_back(ValueToVariant_G(item->AsNamedValue()->GetValue()), item->GetName());
        break;
      case io::CBlock_item::k_Func: {
        ScriptArgInfo f(k_ArgList, item->GetName());
        for (const auto& a : *item->AsFunc()) {
          f.m_Elements.emplace_back(ValueToVariant_G(a.GetValue()), a.GetName());
          // The flag is copied instead of being derived from the name, because a function can mix
          // unnamed arguments with one whose name is the empty text.
          f.m_Elements.back().m_Named = a.IsNamed();
        }
        m_Elements.push_back(std::move(f));
        break;
      }
      // Kept apart from k_ArgList so that FillBlockItems can write a vector again and not a
      // function.
      case io::CBlock_item::k_Vec: {
        ScriptArgInfo v(k_ValueVec, item->GetName());
        for (const auto& x : item->AsVec()->GetValues()) v.m_Elements.emplace_back(ValueToVariant_G(x), AString());
        m_Elements.push_back(std::move(v));
        break;
      }
      case io::CBlock_item::k_Block:
        m_Elements.emplace_back(*item->AsBlock());
        break;
    }
    // Marks the element just added, so every case above has to add exactly one element to
    // m_Elements.
    m_Elements.back().m_Named = true;
  }
}

// A failed conversion leaves an empty argument without half-read elements. The error set by
// FromVariant is kept, which is how the caller can tell it from a variant that was empty.
ScriptArgInfo::ScriptArgInfo(const Variant& value, const AString& name) : m_Name(name) {
  if (!FromVariant(value, false)) {
    m_Type = k_Empty;
    m_Value.Clear();
    m_Elements.clear();
  }
}

// Converts a variant into this argument (name already set). Inside a record
// the fields become block items, so only what a block can hold is accepted.
bool ScriptArgInfo::FromVariant(const Variant& value, bool insideRecord) {
  switch (value.GetType()) {
    case VariantType::Empty:
      m_Type = k_Empty;
      return true;
    case VariantType::Bool:
    case VariantType::Int:
    case VariantType::Double:
    case VariantType::String:
      m_Type = k_Value;
      m_Value = value;
      return true;
    case VariantType::Object:
      if (insideRecord) {
        SetError(kCmdFailure, AString::Formatted(L"Script argument %s: a script object cannot stand in a record.",
                                                 ArgLabel_G(m_Name)));
        return false;
      }
      m_Type = k_Value;
      m_Value = value;
      return true;
    case VariantType::Array: {
      m_Type = k_ArgList;
      for (const Variant& item : *value.GetArray()) {
        ScriptArgInfo e;
        const Variant::RecordType* r = item.GetRecord();
        // An array entry such as {count: 3}, a record without a name and with one field, is read
        // as the element 3 named "count". A record with a name or with more fields goes to the
        // other branch and becomes a block.
        if (r && r->name.empty() && r->fields.size() == 1) {
          // A named element (its name may be empty: a function argument named '').
          e.m_Name = r->fields[0].first;
          e.m_Named = true;
          if (!e.FromVariant(r->fields[0].second, insideRecord)) {
            SetError(e.m_ErrorCode, e.m_ErrorText);
            return false;
          }
        } else if (!e.FromVariant(item, insideRecord)) {
          SetError(e.m_ErrorCode, e.m_ErrorText);
          return false;
        }
        // Functions and vectors in a block hold plain values only, so a nested list, a record or
        // an empty entry is refused here and not later during export.
        if (insideRecord && !(e.m_Type == k_Value)) {
          SetError(kCmdFailure, AString::Formatted(L"Script argument %s: a list inside a record holds only values.",
                                                   ArgLabel_G(m_Name)));
          return false;
        }
        m_Elements.push_back(std::move(e));
      }
      return true;
    }
    case VariantType::Record: {
      const Variant::RecordType* r = value.GetRecord();
      m_Type = k_Block;
      // A name set beforehand wins: a field "Box" that holds a record named "Other" becomes a
      // block named "Box".
      if (m_Name.empty()) m_Name = r->name;
      for (const auto& [fieldName, fieldValue] : r->fields) {
        // A field is an item of the block; an empty field name is an item named ''.
        ScriptArgInfo e;
        e.m_Name = fieldName;
        e.m_Named = true;
        // From here down insideRecord stays true at every depth, so objects are refused even
        // inside a list within the record.
        if (!e.FromVariant(fieldValue, true)) {
          SetError(e.m_ErrorCode, e.m_ErrorText);
          return false;
        }
        // An array may contain empty entries, but a block item cannot be written without a value.
        if (e.m_Type == k_Empty) {
          SetError(kCmdFailure, AString::Formatted(L"Script argument %s: field \"%s\" has no value.",
                                                   ArgLabel_G(m_Name), fieldName));
          return false;
        }
        m_Elements.push_back(std::move(e));
      }
      return true;
    }
  }
  return false;
}

// Name and type stay, so an emptied list is still a list and takes new elements as such.
void ScriptArgInfo::ClearData() {
  m_Value.Clear();
  m_Elements.clear();
}

// The first element turns an empty or single-value argument into a list and discards the single
// value. Lists and blocks keep their type.
void ScriptArgInfo::AddElement(const ScriptArgInfo& element) {
  if (m_Type == k_Empty || m_Type == k_Value) {
    m_Type = k_ArgList;
    m_Value.Clear();
  }
  m_Elements.push_back(element);
}

void ScriptArgInfo::AddElement(const AString& text) {
  if (m_Type == k_Empty || m_Type == k_Value) {
    m_Type = k_TextList;
    m_Value.Clear();
  }
  m_Elements.emplace_back(text, AString());
}

// An index outside the list gives null. The pointer leads into the vector, so adding or clearing
// elements makes it invalid.
const ScriptArgInfo* ScriptArgInfo::GetElement(int index) const {
  if (index < 0 || index >= GetNumElements()) return nullptr;
  return &m_Elements[static_cast<size_t>(index)];
}

// Ignores case and returns the first match, so a later element with the same name is reached only
// by index.
const ScriptArgInfo* ScriptArgInfo::GetElementByName(const AString& name) const {
  for (const auto& e : m_Elements)
    if (e.m_Name.CompareNoCase(name) == 0) return &e;
  return nullptr;
}

// Looks one level deep: a list whose first element is itself a list gives false, and out keeps its
// old content.
bool ScriptArgInfo::GetFirstValue(Variant& out) const {
  if (m_Type == k_Value) {
    out = m_Value;
    return true;
  }
  if (!m_Elements.empty() && m_Elements.front().m_Type == k_Value) {
    out = m_Elements.front().m_Value;
    return true;
  }
  return false;
}

// With asArray a single value 5 gives [5] and an empty argument gives an empty array. The request
// holds for this level only; children are exported in their own form.
bool ScriptArgInfo::ExportVariant(Variant& out, bool asArray) const {
  auto exportElement = [](const ScriptArgInfo& e, Variant& v) -> bool {
    Variant inner;
    if (!e.ExportVariant(inner, false)) return false;
    // The counterpart to the import: an element "count" with value 3 becomes {count: 3}. A block
    // needs no wrapper, as its record carries the name itself.
    if (e.IsNamed() && e.m_Type != k_Block)
      v = Variant::MakeRecord(AString(), {{e.m_Name, std::move(inner)}});
    else
      v = std::move(inner);
    return true;
  };
  // The elements as an array; the first element that cannot be exported
  // gives its error to this argument.
  auto exportArray = [&]() -> bool {
    Variant::ArrayType items;
    for (const auto& e : m_Elements) {
      Variant v;
      if (!exportElement(e, v)) {
        SetError(e.m_ErrorCode, e.m_ErrorText);
        return false;
      }
      items.push_back(std::move(v));
    }
    out = Variant::MakeArray(std::move(items));
    return true;
  };
  switch (m_Type) {
    case k_Empty:
      out = asArray ? Variant::MakeArray({}) : Variant();
      return true;
    case k_Value:
      out = asArray ? Variant::MakeArray({m_Value}) : m_Value;
      return true;
    case k_ArgList:
    case k_TextList:
    case k_ValueVec:
      return exportArray();
    case k_Block: {
      // As an array the block's own name is not exported, while its named fields are wrapped as
      // list elements are. As a record the names go into the fields directly.
      if (asArray) return exportArray();
      std::vector<std::pair<AString, Variant>> fields;
      for (const auto& e : m_Elements) {
        Variant v;
        if (!e.ExportVariant(v, false)) {
          SetError(e.m_ErrorCode, e.m_ErrorText);
          return false;
        }
        fields.emplace_back(e.m_Name, std::move(v));
      }
      out = Variant::MakeRecord(m_Name, std::move(fields));
      return true;
    }
  }
  return false;
}

// Adds items one by one and may stop halfway, so callers pass a temporary block and use it only
// when true comes back.
bool ScriptArgInfo::FillBlockItems(io::CBlock& block) const {
  for (const auto& e : m_Elements) {
    if (!e.IsNamed()) {
      SetError(kCmdFailure, AString::Formatted(L"Script argument %s: an element without a name cannot be stored.",
                                               ArgLabel_G(m_Name)));
      return false;
    }
    switch (e.m_Type) {
      case k_Empty:
        SetError(kCmdFailure, AString::Formatted(L"Script argument %s: element \"%s\" has no value.",
                                                 ArgLabel_G(m_Name), e.m_Name));
        return false;
      case k_Value: {
        io::CBlock_value v;
        if (!VariantToValue_G(e.m_Value, v)) {
          SetError(kCmdFailure, AString::Formatted(L"Script argument %s: element \"%s\" is not a plain value.",
                                                   ArgLabel_G(m_Name), e.m_Name));
          return false;
        }
        block << io::CBlock_named_value(e.m_Name, v);
        break;
      }
      case k_ArgList:
      case k_TextList:
      case k_ValueVec: {
        // Both forms are set up because the loop serves both; the element's type decides which one
        // is filled and stored.
        io::CBlock_func f(e.m_Name);
        io::CBlock_vec vec(e.m_Name);
        for (const auto& x : e.m_Elements) {
          io::CBlock_value v;
          if (x.m_Type != k_Value || !VariantToValue_G(x.m_Value, v)) {
            SetError(kCmdFailure, AString::Formatted(L"Script argument %s: list \"%s\" may hold only plain values.",
                                                     ArgLabel_G(m_Name), e.m_Name));
            return false;
          }
          if (e.m_Type == k_ValueVec) {
            // A vector has no place for names, so a named value is refused instead of losing its
            // name without notice. A function takes both kinds.
            if (x.IsNamed()) {
              SetError(kCmdFailure, AString::Formatted(L"Script argument %s: list \"%s\" may not name its values.",
                                                       ArgLabel_G(m_Name), e.m_Name));
              return false;
            }
            vec << v;
          } else if (!x.IsNamed()) {
            f << v;
          } else {
            f.AddNamed(x.m_Name, v);
          }
        }
        if (e.m_Type == k_ValueVec) block << vec;
        else block << f;
        break;
      }
      case k_Block: {
        io::CBlock sub(e.m_Name);
        if (!e.FillBlockItems(sub)) {
          SetError(e.m_ErrorCode, e.m_ErrorText);
          return false;
        }
        block << std::move(sub);
        break;
      }
    }
  }
  return true;
}

// An argument list is accepted next to a real block, provided that all its elements are named. The
// items are appended after those already in the block, whose name is kept.
bool ScriptArgInfo::ExportVariant(io::CBlock& block, bool asArray) const {
  if (m_Type != k_Block && m_Type != k_ArgList) {
    SetError(kCmdFailure, AString::Formatted(L"Script argument %s is not a record.", ArgLabel_G(m_Name)));
    return false;
  }
  io::CBlock tmp(block.GetName());
  if (!FillBlockItems(tmp)) return false;
  // Copies are appended only after the temporary block is complete, so a failing element leaves
  // the caller's block as it was.
  for (const auto& item : tmp) block.Append(item->Clone());
  return true;
}

bool ScriptArgInfo::ToBlock(io::CBlock& out) const {
  io::CBlock b(m_Name);
  if (!ExportVariant(b, false)) return false;
  out = std::move(b);
  return true;
}

bool ScriptArgInfo::GetData(io::CStreamio_block_object& object) const {
  io::CBlock block;
  if (!ToBlock(block)) return false;
  bool wasScripting = object.IsInScripting();
  object.SetIsInScripting(true);
  io::ReadError r = io::k_Read;
  try {
    r = object.Read(block);
  } catch (io::ReadError e) {
    // A thrown k_Read would look like success in the check below, so it is turned into k_Missing.
    r = e == io::k_Read ? io::k_Missing : e;
  }
  object.SetIsInScripting(wasScripting);
  if (r == io::k_Read) return true;
  // Name the object only when it adds something to the argument's name.
  AString where = ArgLabel_G(m_Name);
  // For an argument "Setup" and an object "Setup1" the message names "Setup" ("Setup1"); with
  // equal names the second part is left out.
  if (object.GetItemName() != m_Name) where += AString(L" (\"") + object.GetItemName() + L"\")";
  if (r == io::k_Missing)
    SetError(kCmdFailure, AString::Formatted(L"Script argument %s: a required value is missing.", where));
  else
    SetError(kCmdFailure, AString::Formatted(L"Script argument %s: a value is of the wrong kind or out of range.", where));
  return false;
}

// A single text is accepted as a list of one, and an empty argument as an empty list. The element
// number in the message counts from 0.
bool ScriptArgInfo::GetData(std::vector<AString>& out) const {
  std::vector<AString> texts;
  if (m_Type == k_Value) {
    AString s;
    if (!m_Value.GetString(s)) {
      SetError(kCmdFailure, AString::Formatted(L"Script argument %s must be a text.", ArgLabel_G(m_Name)));
      return false;
    }
    texts.push_back(s);
  } else if (IsList()) {
    int i = 0;
    for (const auto& e : m_Elements) {
      AString s;
      if (e.m_Type != k_Value || !e.m_Value.GetString(s)) {
        SetError(kCmdFailure, AString::Formatted(L"Script argument %s: element %d must be a text.",
                                                 ArgLabel_G(m_Name), i));
        return false;
      }
      texts.push_back(s);
      ++i;
    }
  } else if (m_Type != k_Empty) {
    SetError(kCmdFailure, AString::Formatted(L"Script argument %s must be a list of texts.", ArgLabel_G(m_Name)));
    return false;
  }
  out = std::move(texts);
  return true;
}

// Callable from the const exports, which report their failures through it. A later success does
// not reset the fields, so they mean something only right after a failed call.
void ScriptArgInfo::SetError(QuorraCommandError code, const AString& text) const {
  m_ErrorCode = code;
  m_ErrorText = text;
}

// Names are written as a separate text before the value: a list with the element 3 named "count"
// gives ["count:=", 3]. A block "Box" with x = 1 gives ["NAME:Box", "x:=", 1].
AString ScriptArgInfo::GetScriptText() const {
  auto valueText = [](const Variant& v) -> AString {
    AString s;
    if (v.GetString(s)) return QuoteScriptText(s);
    return v.ToDisplayText();
  };
  auto joined = [](const std::vector<ScriptArgInfo>& es) -> AString {
    AString out;
    bool first = true;
    for (const auto& e : es) {
      if (!first) out += L", ";
      first = false;
      // Blocks are skipped because they write their name as the NAME: entry themselves; otherwise
      // it would appear twice.
      if (e.IsNamed() && e.m_Type != k_Block) out += QuoteScriptText(e.m_Name + L":=") + L", ";
      out += e.GetScriptText();
    }
    return out;
  };
  switch (m_Type) {
    case k_Empty: return AString(L"empty");
    case k_Value: return valueText(m_Value);
    case k_ArgList:
    case k_TextList:
    case k_ValueVec: return AString(L"[") + joined(m_Elements) + L"]";
    case k_Block: {
      AString out = AString(L"[") + QuoteScriptText(AString(L"NAME:") + m_Name);
      if (!m_Elements.empty()) out += AString(L", ") + joined(m_Elements);
      return out + L"]";
    }
  }
  return AString();
}

// IsNamed is compared besides the name, since an unnamed element and one named with the empty text
// have equal names. Children are compared in order, and stored errors do not count.
bool operator==(const ScriptArgInfo& a, const ScriptArgInfo& b) {
  return a.m_Name == b.m_Name && a.IsNamed() == b.IsNamed() && a.m_Type == b.m_Type && a.m_Value == b.m_Value &&
         a.m_Elements == b.m_Elements;
}
