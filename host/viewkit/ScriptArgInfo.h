// ScriptArgInfo: one argument of a script call or of a recorded command.
//
// An argument has a name (often empty: positional) and one of these forms:
//   value      a bool, integer, double, text or script object (a Variant);
//   list       elements that are themselves ScriptArgInfo (argument type 0),
//              or texts added one by one (argument type 4, AddElement(AString));
//   block      the script form of a block object: its items as elements, in
//              order (named values, function items, value lists, sub-blocks),
//              so that the block rebuilt from it is the block it came from:
//              items and function arguments named '' stay named, integers
//              keep all 64 bits.
//
//   std::vector<ScriptArgInfo> face{ScriptArgInfo(12L, L"")};
//   args.push_back(ScriptArgInfo(face, L"Face"));         // Face[12]
//   args.push_back(ScriptArgInfo(settings));              // block object, scripting form
//   ...
//   ScriptArgInfo in(variantFromScript, L"");
//   if (!in.GetData(settings)) return ComReturn(desktop, in.GetErrorCode(), in.GetErrorText());
//
// Variant form (ExportVariant / the Variant constructor):
//   value -> the scalar or object; list -> an array; block -> a record named by
//   the block, one field per item: a named value its scalar, a function item or
//   value list an array of its values, a sub-block a record. Inside arrays, a
//   named element travels as a one-field record with an empty record name.
//   Value lists come back as function items (the form list keys are read in).
//
// Failures (a variant that does not fit, data a block object refuses) answer
// false and leave an error code (515) and a text naming the argument.
#pragma once

#include <cstdint>
#include <vector>

#include "host/mfc/Variant.h"
#include "host/plinth/AString.h"
#include "host/viewkit/QuorraCommandError.h"

namespace io {
class CBlock;
class CStreamio_block_object;
}  // namespace io

class ScriptArgInfo {
public:
  // Argument types. k_ArgList and k_TextList are the lists callers build by
  // type; the others follow from what the argument was made from.
  enum ArgType : int {
    k_ArgList = 0,   // elements are ScriptArgInfo
    k_Value = 1,     // a single value
    k_Block = 2,     // script form of a block
    k_ValueVec = 3,  // a block's value list (name[1, 2, 3])
    k_TextList = 4,  // elements are texts
    k_Empty = 5,     // nothing (a default-made argument)
  };

  ScriptArgInfo() = default;
  // Values.
  ScriptArgInfo(bool value, const AString& name);
  ScriptArgInfo(int value, const AString& name);
  ScriptArgInfo(long value, const AString& name);
  ScriptArgInfo(double value, const AString& name);
  ScriptArgInfo(const AString& value, const AString& name);
  ScriptArgInfo(const wchar_t* value, const AString& name);
  // An empty list of the given type (elements added with AddElement).
  ScriptArgInfo(ArgType type, const AString& name);
  // Lists.
  ScriptArgInfo(const std::vector<ScriptArgInfo>& elements, const AString& name);
  ScriptArgInfo(const std::vector<AString>& texts, const AString& name);
  ScriptArgInfo(const std::vector<int>& values, const AString& name);
  ScriptArgInfo(const std::vector<double>& values, const AString& name);
  // The script form of a block object: written with scripting on, named by
  // the object's item name. An object that writes nothing gives an empty block.
  // The object is not const: its scripting flag is switched on for the write
  // and restored after it, even when the write throws.
  explicit ScriptArgInfo(io::CStreamio_block_object& object);
  // The script form of a block, named by the block.
  explicit ScriptArgInfo(const io::CBlock& block);
  // From a script's variant. A variant that does not fit (an object inside a
  // record, for example) gives an empty argument with the error set.
  ScriptArgInfo(const Variant& value, const AString& name);

  const AString& GetName() const { return m_Name; }
  void SetName(const AString& name) { m_Name = name; }
  // Named: a non-empty name, or an empty one that came from a block item or
  // a function argument named '' (which must not turn positional).
  bool IsNamed() const { return m_Named || !m_Name.empty(); }
  ArgType GetArgType() const { return m_Type; }
  bool IsList() const { return m_Type == k_ArgList || m_Type == k_TextList || m_Type == k_ValueVec; }
  bool IsBlock() const { return m_Type == k_Block; }
  bool IsValue() const { return m_Type == k_Value; }
  // Drops value and elements; keeps the name and the form.
  void ClearData();

  // The value of a value argument (empty otherwise).
  const Variant& GetValue() const { return m_Value; }
  bool GetValue(bool& out) const { return m_Value.GetBool(out); }
  bool GetValue(int& out) const { return m_Value.GetInt(out); }
  bool GetValue(long& out) const { return m_Value.GetInt(out); }
  bool GetValue(double& out) const { return m_Value.GetDouble(out); }
  bool GetValue(AString& out) const { return m_Value.GetString(out); }

  // Elements of a list or block. AddElement on a value or empty argument
  // turns it into a list of arguments.
  void AddElement(const ScriptArgInfo& element);
  void AddElement(const AString& text);  // an unnamed text element
  int GetNumElements() const { return static_cast<int>(m_Elements.size()); }
  // Null when out of range.
  const ScriptArgInfo* GetElement(int index) const;
  // The first element of that name (ASCII case-insensitive), or null.
  const ScriptArgInfo* GetElementByName(const AString& name) const;
  const std::vector<ScriptArgInfo>& GetElements() const { return m_Elements; }
  // The argument's first value: its own value, or that of its first element.
  bool GetFirstValue(Variant& out) const;

  // Into a variant. asArray: a value argument becomes a one-element array and
  // a block the array of its items' values (each named one a one-field record).
  bool ExportVariant(Variant& out, bool asArray) const;
  // The elements as items of `block` (the argument must be a block or a list
  // whose elements are all named). `asArray` is accepted for either caller's
  // spelling; both fill `block` the same way.
  bool ExportVariant(io::CBlock& block, bool asArray) const;
  // The block this argument stands for (a block or a list of named elements),
  // named by the argument.
  bool ToBlock(io::CBlock& out) const;

  // Reads the argument into a block object in its scripting form. False when
  // the argument is not a block, or the object finds a key missing or a value
  // of the wrong kind; the object may then be partly read, so callers read
  // into a scratch copy when that matters.
  bool GetData(io::CStreamio_block_object& object) const;
  // The texts of a text value or of a list of texts; false (out unchanged)
  // when any element is not a text.
  bool GetData(std::vector<AString>& out) const;

  QuorraCommandError GetErrorCode() const { return m_ErrorCode; }
  const AString& GetErrorText() const { return m_ErrorText; }
  void SetError(QuorraCommandError code, const AString& text) const;

  // The argument as it appears in a recorded script line:
  //   3, 2.5, true, "text", [1, 2], "Name:=", value, ["NAME:Block", "key:=", 1].
  AString GetScriptText() const;
  // A text in double quotes, with quotes, backslashes and newlines escaped.
  static AString QuoteScriptText(const AString& text);

  friend bool operator==(const ScriptArgInfo& a, const ScriptArgInfo& b);

private:
  bool FillBlockItems(io::CBlock& block) const;
  bool FromVariant(const Variant& value, bool insideRecord);

  AString m_Name;
  bool m_Named = false;  // named even with an empty name (see IsNamed)
  ArgType m_Type = k_Empty;
  Variant m_Value;
  std::vector<ScriptArgInfo> m_Elements;
  mutable QuorraCommandError m_ErrorCode = kCmdSuccess;
  mutable AString m_ErrorText;
};
