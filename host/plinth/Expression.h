// Expressions of value texts, parsed into a tree that callers can walk.
//
//   AString err;
//   auto e = val::Expression::Parse(L"$w*2+1mm", &err);
//   const val::ExprNode& root = e->GetRoot();   // kBinary '+'
//   root.GetChild(1).GetUnits();                // Units::kMillimeter
//
// Grammar (white space is free between tokens):
//   expr    := term (('+' | '-') term)*
//   term    := unary (('*' | '/') unary)*
//   unary   := ('+' | '-') unary | power
//   power   := primary ('^' unary)?          right-associative: 2^3^2 = 2^9
//   primary := number [unit] | name '(' [expr (',' expr)*] ')' | name
//            | '(' expr ')'
// A number is 12, 1.5, .5 or 1e-3; a unit written right after it ("1mm",
// "2.5GHz", also "1 mm") is looked up in the unit table (Units.h), case
// included. A name is a design variable (w, h_1) or, with a leading '$', a
// project variable ($w). Unary minus binds looser than '^': -2^2 = -4.
//
// Evaluation and units: a number with a unit is taken in SI; variables come in
// SI. Each intermediate result carries the unit kind it has (length, angle...),
// kNoUnit for a plain number, or k_MixedKind for a product of two kinds.
// - '+', '-', min, max, atan2: both sides must be of one kind (or plain); a
//   plain side next to a side of a kind is scaled like a difference in the
//   value's own unit when that unit is of the same kind ("1mm+1" in a value
//   of millimetres is 2mm; "22cel+5" in a value of celsius is 27cel), else it
//   counts as SI.
// - '*' and '/' with one plain side keep the other side's kind; a quotient of
//   one kind is plain ("w/1mm").
// - sin, cos, tan take radians (a plain number) or an angle ("sin(30deg)");
//   asin, acos, atan, atan2 give angles.
// - A whole result that is plain is a number in the value's own unit
//   (Value.h); anything else is already SI.
// Functions (names without regard to case): sin cos tan asin acos atan atan2
// sinh cosh tanh asinh acosh atanh sqrt abs exp ln log (natural; log(x, b) to
// base b) log10 pow min max sgn int nint floor ceil mod if(c, a, b). The name
// pi (any case) is the constant unless a variable of that name exists. Other
// function names parse (the tree keeps them) but do not evaluate.
// Errors never throw: parsing and evaluation answer false with a message.
#pragma once

#include <memory>
#include <vector>

#include "host/plinth/AString.h"

namespace val {

// A result kind beyond the unit kinds: a product or quotient of two kinds.
inline constexpr int k_MixedKind = -2;

enum class NodeKind {
  kNumber,       // a literal, with or without a unit
  kVariable,     // a name: design variable, project variable ($w) or pi
  kUnary,        // '+' or '-' and one child
  kBinary,       // '+', '-', '*', '/' or '^' and two children
  kFunction,     // a call: its name and one child per argument
  kParentheses,  // '(' child ')', kept so the text can be written back as typed
};

class ExprNode {
public:
  NodeKind GetKind() const { return m_Kind; }
  // The node's first character in the text (0-based).
  size_t GetPosition() const { return m_Position; }

  // kNumber: the digits as typed ("1.5e9"), the number they read as, its unit
  // (Units::kNoUnits when none was written) and its value in SI.
  const AString& GetNumberText() const { return m_Text; }
  double GetNumber() const { return m_Number; }
  int GetUnits() const { return m_Units; }
  double GetSIValue() const;

  // kVariable and kFunction: the name as typed ("$w", "sin").
  const AString& GetName() const { return m_Text; }
  bool IsProjectVariable() const { return m_Kind == NodeKind::kVariable && m_Text.StartsWith(L"$"); }

  // kUnary and kBinary: the operator character.
  wchar_t GetOperator() const { return m_Op; }

  size_t GetNumChildren() const { return m_Children.size(); }
  const ExprNode& GetChild(size_t i) const { return *m_Children.at(i); }

  // The node written back as text (numbers as typed, with their units).
  AString ToText() const;

private:
  friend class Parser;
  ExprNode(NodeKind k, size_t pos) : m_Kind(k), m_Position(pos) {}

  NodeKind m_Kind;
  size_t m_Position;
  AString m_Text;
  double m_Number = 0.0;
  int m_Units = 90;
  int m_Height = 1;
  wchar_t m_Op = 0;
  std::vector<std::unique_ptr<ExprNode>> m_Children;
};

// An evaluated result: the number in SI and its unit kind (Units::UnitType,
// Units::kNoUnit for a plain number, or k_MixedKind).
struct Quantity {
  double m_Value = 0.0;
  int m_Kind = 15;
};

// Answers the value of a name during evaluation.
class IVariableResolver {
public:
  virtual ~IVariableResolver() = default;
  // False (with `error` set) when the name has no value.
  virtual bool ResolveVariable(const AString& name, Quantity& out, AString& error) = 0;
};

class Expression {
public:
  // Parses `text`; null (with `error` and `errorPosition` set when given) for
  // a syntax error, an unknown unit or an empty text.
  static std::unique_ptr<Expression> Parse(const AString& text, AString* error = nullptr,
                                           size_t* errorPosition = nullptr);

  const ExprNode& GetRoot() const { return *m_Root; }
  AString ToText() const { return m_Root->ToText(); }

  // A single number with an optional unit and sign ("2", "-90deg").
  bool IsConstant() const;
  // The unit written with a constant ("90deg" gives deg); Units::kNoUnits
  // for a bare constant or any other expression.
  int GetConstantUnits() const;
  // The names the expression uses, each once, in order of first use.
  std::vector<AString> GetVariableNames() const;

  // Evaluates the tree. `valueUnits` is the unit of the value the expression
  // belongs to (the '+' rule above); names go to `resolver` (may be null: then
  // only pi is known). The result is not yet finished: a plain result is a
  // number in `valueUnits` (see FinishQuantity).
  bool Evaluate(IVariableResolver* resolver, int valueUnits, Quantity& out, AString& error) const;

  // A plain result becomes SI in `valueUnits` and takes that unit's kind;
  // any other result is already SI.
  static Quantity FinishQuantity(const Quantity& q, int valueUnits);

private:
  explicit Expression(std::unique_ptr<ExprNode> root) : m_Root(std::move(root)) {}
  std::unique_ptr<ExprNode> m_Root;
};

}  // namespace val
