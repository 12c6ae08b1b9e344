/*
 * Turns a formula text into a tree of nodes and computes the tree's value with units.
 * Expression::Parse runs the parser once over the text; the resulting tree is then only read, by
 * the text, name and constant queries and by Evaluate, which walks it with a fresh evaluator.
 * Values travel through that walk as quantities, an SI number plus a kind, where a number without
 * a unit stays plain until it meets a kind. Evaluate can therefore return a plain result, and
 * FinishQuantity is the step that reads it in the value units. Both stages keep the first error
 * they meet and pass failure up, as a null node or as false.
 */
#include "host/plinth/Expression.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "host/plinth/Units.h"

namespace val {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Deeper nesting than this is refused rather than risking the stack: the
// parser's recursion, and the height of the tree that every walk recurses over.
constexpr int kMaxDepth = 200;
constexpr int kMaxHeight = 1000;

// Only the ASCII digits and letters count here, whatever the locale, so any other letter in a
// formula ends in an "unexpected" error.
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsNameStart(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_'; }
bool IsNameChar(wchar_t c) { return IsNameStart(c) || IsDigit(c); }
// The same blanks as Trim and Units::TextToFloat, so a text reads alike everywhere.
bool IsSpace(wchar_t c) { return IsBlank_G(c); }

AString CharText(wchar_t c) { return AString(1, c); }

}  // namespace

// Recursive descent with one method per level of precedence: sums call terms, terms call signs,
// signs call powers, powers call primaries. A null node means that an error has been recorded, so
// each caller must hand it on at once. Position and error are not reset, so a parser serves one
// text.
class Parser {
public:
  explicit Parser(const std::wstring& s) : m_S(s) {}

  std::unique_ptr<ExprNode> ParseAll() {
    SkipSpace();
    if (m_Pos >= m_S.size()) return Fail(L"the text is empty");
    auto n = ParseExpr();
    if (!n) return nullptr;
    SkipSpace();
    // Whatever the grammar could not use ends up here: in "1 2" the sum stops after the 1, and the
    // 2 is reported as unexpected.
    if (m_Pos < m_S.size()) return Fail(AString::Formatted(L"unexpected '%s'", CharText(m_S[m_Pos])));
    return n;
  }

  AString m_Error;
  size_t m_ErrorPos = 0;

private:
  using Node = std::unique_ptr<ExprNode>;

  Node Fail(const AString& what) { return FailAt(m_Pos, what); }
  Node FailAt(size_t pos, const AString& what) {
    // The first error wins, since it is nearest to the cause. The message counts positions from 1
    // while m_ErrorPos counts from 0: a fault in the first character reads "position 1" and is
    // stored as 0.
    if (m_Error.empty()) {
      m_ErrorPos = pos;
      m_Error = AString::Formatted(L"Syntax error at position %d: %s", static_cast<int>(pos + 1), what);
    }
    return nullptr;
  }

  void SkipSpace() {
    while (m_Pos < m_S.size() && IsSpace(m_S[m_Pos])) ++m_Pos;
  }
  // Skips the blanks for good, even when the answer is false. A caller that may have to back out
  // must save m_Pos beforehand, as ParseNumber does.
  bool Peek(wchar_t c) {
    SkipSpace();
    return m_Pos < m_S.size() && m_S[m_Pos] == c;
  }

  static Node Make(NodeKind k, size_t pos) { return Node(new ExprNode(k, pos)); }
  // Without `b` the node gets a single child, which is the shape that unary nodes are read with.
  static Node MakeOp(NodeKind k, size_t pos, wchar_t op, Node a, Node b = nullptr) {
    Node n = Make(k, pos);
    n->m_Op = op;
    n->m_Children.push_back(std::move(a));
    if (b) n->m_Children.push_back(std::move(b));
    return n;
  }

  // Checks the height of a node just built (children first).
  Node Checked(Node n) {
    if (!n) return n;
    int h = 0;
    // Looking at the direct children is enough, because their own heights were settled when they
    // were built. This limit is needed beside the depth limit: "1+1+1+..." is parsed in a loop,
    // without deeper recursion, yet each '+' puts the tree so far one level lower.
    for (const auto& c : n->m_Children) h = std::max(h, c->m_Height);
    n->m_Height = h + 1;
    if (n->m_Height > kMaxHeight) return FailAt(n->m_Position, L"the expression is nested too deeply");
    return n;
  }

  // Counts the open calls of ParseExpr and ParseUnary, and gives the level back on every way out,
  // early returns included. Any recursion of the grammar passes through one of these two. A pair
  // of parentheses costs two levels, so 99 nested pairs around a number reach exactly 200 and a
  // hundredth is refused.
  struct DepthGuard {
    Parser& p;
    explicit DepthGuard(Parser& pp) : p(pp) { ++p.m_Depth; }
    ~DepthGuard() { --p.m_Depth; }
  };

  Node ParseExpr() {
    DepthGuard g(*this);
    if (m_Depth > kMaxDepth) return Fail(L"the expression is nested too deeply");
    Node left = ParseTerm();
    while (left) {
      SkipSpace();
      if (m_Pos >= m_S.size() || (m_S[m_Pos] != L'+' && m_S[m_Pos] != L'-')) break;
      const size_t pos = m_Pos;
      const wchar_t op = m_S[m_Pos++];
      Node right = ParseTerm();
      if (!right) return nullptr;
      // The tree so far becomes the left child, which makes the operators group from the left:
      // 8-3-2 is (8-3)-2 = 3. Checked may return null, which ends the loop and is returned as the
      // failure.
      left = Checked(MakeOp(NodeKind::kBinary, pos, op, std::move(left), std::move(right)));
    }
    return left;
  }

  Node ParseTerm() {
    Node left = ParseUnary();
    while (left) {
      SkipSpace();
      if (m_Pos >= m_S.size() || (m_S[m_Pos] != L'*' && m_S[m_Pos] != L'/')) break;
      const size_t pos = m_Pos;
      const wchar_t op = m_S[m_Pos++];
      Node right = ParseUnary();
      if (!right) return nullptr;
      // The same grouping from the left as for sums: 8/4/2 is (8/4)/2 = 1.
      left = Checked(MakeOp(NodeKind::kBinary, pos, op, std::move(left), std::move(right)));
    }
    return left;
  }

  Node ParseUnary() {
    DepthGuard g(*this);
    if (m_Depth > kMaxDepth) return Fail(L"the expression is nested too deeply");
    SkipSpace();
    if (m_Pos < m_S.size() && (m_S[m_Pos] == L'+' || m_S[m_Pos] == L'-')) {
      const size_t pos = m_Pos;
      const wchar_t op = m_S[m_Pos++];
      // Calls itself, so that signs can be stacked as in "--2". The power is parsed below the sign
      // and so binds tighter: -2^2 is -(2^2) = -4.
      Node child = ParseUnary();
      if (!child) return nullptr;
      return Checked(MakeOp(NodeKind::kUnary, pos, op, std::move(child)));
    }
    return ParsePower();
  }

  Node ParsePower() {
    Node base = ParsePrimary();
    if (!base) return nullptr;
    SkipSpace();
    if (m_Pos < m_S.size() && m_S[m_Pos] == L'^') {
      const size_t pos = m_Pos++;
      // The exponent is parsed as a signed operand, which allows 2^-1. As that leads back to
      // ParsePower, powers group from the right: 2^3^2 is 2^(3^2) = 512.
      Node exponent = ParseUnary();
      if (!exponent) return nullptr;
      return Checked(MakeOp(NodeKind::kBinary, pos, L'^', std::move(base), std::move(exponent)));
    }
    return base;
  }

  Node ParsePrimary() {
    SkipSpace();
    if (m_Pos >= m_S.size()) return Fail(L"the expression ends too early");
    const wchar_t c = m_S[m_Pos];
    // A point starts a number only when a digit follows, so ".5" is a number and a lone "." is an
    // unexpected character.
    if (IsDigit(c) || (c == L'.' && m_Pos + 1 < m_S.size() && IsDigit(m_S[m_Pos + 1]))) return ParseNumber();
    if (c == L'(') {
      const size_t pos = m_Pos++;
      Node inner = ParseExpr();
      if (!inner) return nullptr;
      if (!Peek(L')')) return Fail(L"')' expected");
      ++m_Pos;
      // Parentheses get a node of their own although they do not change the value. ToText needs it
      // to write them back, and it keeps the sign rule in Eval apart from a bracketed number.
      Node n = Make(NodeKind::kParentheses, pos);
      n->m_Children.push_back(std::move(inner));
      return Checked(std::move(n));
    }
    if (IsNameStart(c) || c == L'$') return ParseName();
    if (c == L')') return Fail(L"unexpected ')'");
    return Fail(AString::Formatted(L"unexpected '%s'", CharText(c)));
  }

  AString ReadName() {
    const size_t b = m_Pos;
    while (m_Pos < m_S.size() && IsNameChar(m_S[m_Pos])) ++m_Pos;
    return AString(m_S.substr(b, m_Pos - b));
  }

  Node ParseNumber() {
    const size_t b = m_Pos;
    while (m_Pos < m_S.size() && IsDigit(m_S[m_Pos])) ++m_Pos;
    if (m_Pos < m_S.size() && m_S[m_Pos] == L'.') {
      ++m_Pos;
      while (m_Pos < m_S.size() && IsDigit(m_S[m_Pos])) ++m_Pos;
    }
    // An exponent only when digits follow: "2e" alone is no number.
    if (m_Pos < m_S.size() && (m_S[m_Pos] == L'e' || m_S[m_Pos] == L'E')) {
      // Looks ahead with `j` and moves m_Pos only once a digit is found. For "2e" the position
      // stays on the 'e', which is then tried as a unit.
      size_t j = m_Pos + 1;
      if (j < m_S.size() && (m_S[j] == L'+' || m_S[j] == L'-')) ++j;
      if (j < m_S.size() && IsDigit(m_S[j])) {
        while (j < m_S.size() && IsDigit(m_S[j])) ++j;
        m_Pos = j;
      }
    }
    Node n = Make(NodeKind::kNumber, b);
    n->m_Text = AString(m_S.substr(b, m_Pos - b));
    // A number too large for a double, such as 1e999, is refused here, so a number node always
    // holds a finite value.
    if (!n->m_Text.ToDouble(n->m_Number) || !std::isfinite(n->m_Number))
      return FailAt(b, AString::Formatted(L"'%s' is not a number", n->m_Text));
    n->m_Units = Units::kNoUnits;
    // A unit: a name right after the digits must be one; after white space a
    // name is taken as a unit only when it is one and no call follows.
    if (m_Pos < m_S.size() && IsNameStart(m_S[m_Pos])) {
      const size_t up = m_Pos;
      // The name runs on through digits and underscores, so "2mm3" looks up "mm3" as one unit and
      // not "mm" followed by a 3.
      const AString unit = ReadName();
      const int u = Units::GetFullUnitType(unit);
      if (u == Units::kInvalidUnits) {
        m_Pos = up;
        return FailAt(up, AString::Formatted(L"unknown unit '%s'", unit));
      }
      n->m_Units = u;
    } else {
      // Reading a name after blanks is a trial. If it is no unit, or if a '(' follows, m_Pos
      // returns to just behind the digits and the name is left to the callers, which report it as
      // unexpected.
      const size_t save = m_Pos;
      SkipSpace();
      if (m_Pos > save && m_Pos < m_S.size() && IsNameStart(m_S[m_Pos])) {
        const AString unit = ReadName();
        const int u = Units::GetFullUnitType(unit);
        if (u != Units::kInvalidUnits && !Peek(L'(')) n->m_Units = u;
        else m_Pos = save;
      } else {
        m_Pos = save;
      }
    }
    return n;
  }

  Node ParseName() {
    const size_t b = m_Pos;
    AString name;
    // The '$' stays part of the stored name, so the resolver is asked for "$a" and not "a". The
    // name must follow it directly, without a blank.
    if (m_S[m_Pos] == L'$') {
      ++m_Pos;
      if (m_Pos >= m_S.size() || !IsNameStart(m_S[m_Pos])) return FailAt(b, L"a name must follow '$'");
      name = L"$";
    }
    name += ReadName();
    // Blanks may stand between the name and its '('. A name with '$' is never a call. The parser
    // knows no list of functions: unknown names and wrong argument counts come to light only on
    // evaluation.
    if (!name.StartsWith(L"$") && Peek(L'(')) {
      ++m_Pos;
      Node f = Make(NodeKind::kFunction, b);
      f->m_Text = name;
      if (Peek(L')')) {
        ++m_Pos;
        return f;
      }
      for (;;) {
        // A comma must be followed by another argument: in "max(1,)" ParseExpr meets the ')' and
        // fails.
        Node arg = ParseExpr();
        if (!arg) return nullptr;
        f->m_Children.push_back(std::move(arg));
        if (Peek(L',')) {
          ++m_Pos;
          continue;
        }
        if (Peek(L')')) {
          ++m_Pos;
          return Checked(std::move(f));
        }
        return Fail(L"',' or ')' expected");
      }
    }
    Node v = Make(NodeKind::kVariable, b);
    v->m_Text = name;
    return v;
  }

  // Held by reference, so the string must outlive the parser.
  const std::wstring& m_S;
  size_t m_Pos = 0;
  int m_Depth = 0;
};

double ExprNode::GetSIValue() const { return Units::ConvertToSI(m_Number, m_Units); }

// Writes the formula without blanks. No parentheses have to be worked out from precedence, since
// those of the input are nodes themselves. Numbers keep their digits as typed, so 1.50 does not
// become 1.5, while the unit is written as GetUnitString spells it.
AString ExprNode::ToText() const {
  switch (m_Kind) {
    case NodeKind::kNumber: return m_Text + Units::GetUnitString(m_Units);
    case NodeKind::kVariable: return m_Text;
    case NodeKind::kUnary: return CharText(m_Op) + GetChild(0).ToText();
    case NodeKind::kBinary: return GetChild(0).ToText() + CharText(m_Op) + GetChild(1).ToText();
    case NodeKind::kParentheses: return L"(" + GetChild(0).ToText() + L")";
    case NodeKind::kFunction: {
      AString t = m_Text + L"(";
      for (size_t i = 0; i < m_Children.size(); ++i) {
        if (i) t += L",";
        t += GetChild(i).ToText();
      }
      return t + L")";
    }
  }
  return AString();
}

// `error` and `errorPosition` may be null and are written only on failure. The position counts
// from 0, unlike the one within the message.
std::unique_ptr<Expression> Expression::Parse(const AString& text, AString* error, size_t* errorPosition) {
  Parser p(text.str());
  std::unique_ptr<ExprNode> root = p.ParseAll();
  if (!root) {
    if (error) *error = p.m_Error;
    if (errorPosition) *errorPosition = p.m_ErrorPos;
    return nullptr;
  }
  return std::unique_ptr<Expression>(new Expression(std::move(root)));
}

// Allows for one sign at most: "5mm" and "-5mm" are constants, while "--5", "(5)" and "2+3" are
// not, even though their value is fixed.
bool Expression::IsConstant() const {
  const ExprNode* n = m_Root.get();
  if (n->GetKind() == NodeKind::kUnary) n = &n->GetChild(0);
  return n->GetKind() == NodeKind::kNumber;
}

// kNoUnits stands both for a bare number and for an expression that is no constant; IsConstant
// tells the two apart.
int Expression::GetConstantUnits() const {
  if (!IsConstant()) return Units::kNoUnits;
  const ExprNode* n = m_Root.get();
  if (n->GetKind() == NodeKind::kUnary) n = &n->GetChild(0);
  return n->GetUnits();
}

// Names come in the order of their first appearance, each once. "pi" is listed too, since the
// parser treats it as a variable, and so are names in a branch of "if" that evaluation would skip.
std::vector<AString> Expression::GetVariableNames() const {
  std::vector<AString> out;
  std::function<void(const ExprNode&)> walk = [&](const ExprNode& n) {
    if (n.GetKind() == NodeKind::kVariable && std::find(out.begin(), out.end(), n.GetName()) == out.end())
      out.push_back(n.GetName());
    for (size_t i = 0; i < n.GetNumChildren(); ++i) walk(n.GetChild(i));
  };
  walk(*m_Root);
  return out;
}

// Reads a plain result in the value units: 5 with millimetres becomes 0.005 and a length. A result
// that already has a kind, the mixed one included, is returned unchanged.
Quantity Expression::FinishQuantity(const Quantity& q, int valueUnits) {
  if (q.m_Kind != Units::kNoUnit) return q;
  return Quantity{Units::ConvertToSI(q.m_Value, valueUnits), Units::GetUnitKind(valueUnits)};
}

namespace {

// Walks the tree from the leaves up, with each node's value in SI units. A false return means that
// m_Error is set, and the walk stops there. The value units matter only in Unify, where a plain
// number meets one with a kind.
class Evaluator {
public:
  Evaluator(IVariableResolver* r, int valueUnits) : m_Resolver(r), m_ValueUnits(valueUnits) {}

  bool Eval(const ExprNode& n, Quantity& out) {
    switch (n.GetKind()) {
      case NodeKind::kNumber:
        if (n.GetUnits() == Units::kNoUnits) out = Quantity{n.GetNumber(), Units::kNoUnit};
        else out = Quantity{n.GetSIValue(), Units::GetUnitKind(n.GetUnits())};
        return Finite(out, n);
      case NodeKind::kVariable: return EvalName(n, out);
      case NodeKind::kParentheses: return Eval(n.GetChild(0), out);
      case NodeKind::kUnary:
        // A signed number with a unit is one reading: -10cel is 263.15 K, not
        // the negation of 283.15 K.
        if (n.GetOperator() == L'-' && n.GetChild(0).GetKind() == NodeKind::kNumber &&
            n.GetChild(0).GetUnits() != Units::kNoUnits) {
          const ExprNode& num = n.GetChild(0);
          out = Quantity{Units::ConvertToSI(-num.GetNumber(), num.GetUnits()), Units::GetUnitKind(num.GetUnits())};
          return Finite(out, num);
        }
        // Any other operand is negated after its conversion to SI, so -(10cel) is -283.15 K, where
        // -10cel is 263.15 K.
        if (!Eval(n.GetChild(0), out)) return false;
        if (n.GetOperator() == L'-') out.m_Value = -out.m_Value;
        return true;
      case NodeKind::kBinary: return EvalBinary(n, out);
      case NodeKind::kFunction: return EvalFunction(n, out);
    }
    return Error(L"unknown node");
  }

  AString m_Error;

private:
  bool Error(const AString& e) {
    if (m_Error.empty()) m_Error = e;
    return false;
  }

  // Checked after each operator and nearly every function, so that an infinity or NaN is reported
  // where it arises. Otherwise 1/(1e300*1e300) would quietly come out as 0.
  bool Finite(const Quantity& q, const ExprNode& n) {
    if (std::isfinite(q.m_Value)) return true;
    if (n.GetKind() == NodeKind::kFunction)
      return Error(AString::Formatted(L"'%s' gives no finite number for its arguments", n.GetName()));
    if (n.GetKind() == NodeKind::kBinary)
      return Error(AString::Formatted(L"'%s' gives no finite number at position %d", CharText(n.GetOperator()),
                                      static_cast<int>(n.GetPosition() + 1)));
    return Error(L"The result is not a finite number");
  }

  static bool IsPlain(int k) { return k == Units::kNoUnit; }
  static const wchar_t* KindName(int k) {
    switch (k) {
      case Units::kFrequency: return L"frequency";
      case Units::kAngle: return L"angle";
      case Units::kLength: return L"length";
      case Units::kTime: return L"time";
      case Units::kTemperature: return L"temperature";
      case Units::kNoUnit: return L"plain number";
      default: return L"compound unit";
    }
  }

  // Brings a and b to one kind for a sum, a comparison or atan2.
  bool Unify(Quantity& a, Quantity& b, const AString& what, int& kind) {
    if (a.m_Kind == b.m_Kind) {
      kind = a.m_Kind;
      return true;
    }
    if (IsPlain(a.m_Kind) || IsPlain(b.m_Kind)) {
      // The plain number takes on the other's kind. If the value units are of that kind, it is
      // read in them: with millimetres, 2m + 5 is 2 + 0.005 = 2.005 m. If they are not, it counts
      // as SI, and 2s + 5 is 7 s. It is an amount to add or compare, hence the delta conversion
      // and not ConvertToSI, which would make 10cel 283.15 K.
      Quantity& plain = IsPlain(a.m_Kind) ? a : b;
      kind = IsPlain(a.m_Kind) ? b.m_Kind : a.m_Kind;
      if (Units::GetUnitKind(m_ValueUnits) == kind) {
        if (const UnitDefinition* d = Units::GetUnitDef(m_ValueUnits)) plain.m_Value = d->ConvertDeltaToSI(plain.m_Value);
      }
      plain.m_Kind = kind;
      return true;
    }
    // A mixed kind does not say which compound unit it stands for, so a mismatch cannot be proved.
    // The operation is let through and the result stays mixed.
    if (a.m_Kind == k_MixedKind || b.m_Kind == k_MixedKind) {
      kind = k_MixedKind;
      return true;
    }
    return Error(AString::Formatted(L"Incompatible units: %s of %s and %s", what, KindName(a.m_Kind), KindName(b.m_Kind)));
  }

  bool EvalName(const ExprNode& n, Quantity& out) {
    const AString& name = n.GetName();
    if (m_Resolver) {
      AString err;
      // The resolver comes first, so a variable called "pi" hides the constant. An empty `err`
      // means that the name is merely unknown, which lets the constant have its turn; a text in it
      // ends the evaluation.
      if (m_Resolver->ResolveVariable(name, out, err)) return true;
      if (!err.empty()) return Error(err);
    }
    if (name.EqualsNoCase(L"pi")) {
      out = Quantity{kPi, Units::kNoUnit};
      return true;
    }
    return Error(AString::Formatted(L"Undefined variable '%s'", name));
  }

  bool EvalBinary(const ExprNode& n, Quantity& out) {
    Quantity a, b;
    if (!Eval(n.GetChild(0), a) || !Eval(n.GetChild(1), b)) return false;
    const wchar_t op = n.GetOperator();
    switch (op) {
      case L'+':
      case L'-': {
        int kind = 0;
        if (!Unify(a, b, op == L'+' ? AString(L"sum") : AString(L"difference"), kind)) return false;
        out = Quantity{op == L'+' ? a.m_Value + b.m_Value : a.m_Value - b.m_Value, kind};
        break;
      }
      case L'*':
        out.m_Value = a.m_Value * b.m_Value;
        // A plain factor leaves the other's kind alone, so 2*3mm is a length. Two factors with
        // kinds give a mixed one, as length times length does.
        out.m_Kind = IsPlain(a.m_Kind) ? b.m_Kind : IsPlain(b.m_Kind) ? a.m_Kind : k_MixedKind;
        break;
      case L'/':
        if (b.m_Value == 0.0)
          return Error(AString::Formatted(L"Division by zero at position %d", static_cast<int>(n.GetPosition() + 1)));
        out.m_Value = a.m_Value / b.m_Value;
        // Equal kinds cancel: 10mm/5mm is 0.01/0.005 = 2, a plain number. Two mixed kinds do not
        // cancel, because they may stand for different units.
        if (IsPlain(b.m_Kind)) out.m_Kind = a.m_Kind;
        else if (a.m_Kind == b.m_Kind && a.m_Kind != k_MixedKind) out.m_Kind = Units::kNoUnit;
        else out.m_Kind = k_MixedKind;
        break;
      case L'^':
        out = Power(a, b);
        break;
      default: return Error(L"unknown operator");
    }
    return Finite(out, n);
  }

  static Quantity Power(const Quantity& a, const Quantity& b) {
    // The exponent's kind is ignored. A base with a kind keeps it only for the exponent 1; 3mm^2
    // is 0.003^2 = 9e-6 and mixed. A negative base with a fractional exponent gives NaN, which the
    // callers catch with Finite.
    Quantity r{std::pow(a.m_Value, b.m_Value), Units::kNoUnit};
    if (!IsPlain(a.m_Kind)) r.m_Kind = (b.m_Value == 1.0) ? a.m_Kind : k_MixedKind;
    return r;
  }

  bool Arity(const ExprNode& n, size_t lo, size_t hi) {
    const size_t c = n.GetNumChildren();
    if (c >= lo && c <= hi) return true;
    if (lo == hi)
      return Error(AString::Formatted(L"'%s' takes %d argument%s, not %d", n.GetName(), static_cast<int>(lo),
                                      lo == 1 ? L"" : L"s", static_cast<int>(c)));
    return Error(AString::Formatted(L"'%s' takes %d to %d arguments, not %d", n.GetName(), static_cast<int>(lo),
                                    static_cast<int>(hi), static_cast<int>(c)));
  }

  bool Args(const ExprNode& n, std::vector<Quantity>& a) {
    a.resize(n.GetNumChildren());
    for (size_t i = 0; i < a.size(); ++i)
      if (!Eval(n.GetChild(i), a[i])) return false;
    return true;
  }

  bool EvalFunction(const ExprNode& n, Quantity& out) {
    // Function names ignore case, while the messages quote the name as it was typed.
    const AString f = n.GetName().Lower();
    std::vector<Quantity> a;
    using Fn = double (*)(double);
    // Accepts an argument of any kind and works on its SI value, then gives the result the stated
    // kind: asin(0.5) is an angle of about 0.5236 radians.
    auto unary = [&](Fn fn, int kind) -> bool {
      if (!Arity(n, 1, 1) || !Args(n, a)) return false;
      out = Quantity{fn(a[0].m_Value), kind};
      return Finite(out, n);
    };
    auto trig = [&](Fn fn) -> bool {
      if (!Arity(n, 1, 1) || !Args(n, a)) return false;
      // A plain argument counts as radians, and an angle has become radians through its unit, so
      // sin(90deg) is 1 and sin(90) about 0.894. A mixed kind passes, since it might be an angle.
      const int k = a[0].m_Kind;
      if (k != Units::kAngle && k != Units::kNoUnit && k != k_MixedKind)
        return Error(AString::Formatted(L"'%s' takes an angle or a plain number, not a %s", n.GetName(), KindName(k)));
      out = Quantity{fn(a[0].m_Value), Units::kNoUnit};
      return Finite(out, n);
    };
    if (f == L"sin") return trig([](double x) { return std::sin(x); });
    if (f == L"cos") return trig([](double x) { return std::cos(x); });
    if (f == L"tan") return trig([](double x) { return std::tan(x); });
    if (f == L"asin") return unary([](double x) { return std::asin(x); }, Units::kAngle);
    if (f == L"acos") return unary([](double x) { return std::acos(x); }, Units::kAngle);
    if (f == L"atan") return unary([](double x) { return std::atan(x); }, Units::kAngle);
    if (f == L"sinh") return unary([](double x) { return std::sinh(x); }, Units::kNoUnit);
    if (f == L"cosh") return unary([](double x) { return std::cosh(x); }, Units::kNoUnit);
    if (f == L"tanh") return unary([](double x) { return std::tanh(x); }, Units::kNoUnit);
    if (f == L"asinh") return unary([](double x) { return std::asinh(x); }, Units::kNoUnit);
    if (f == L"acosh") return unary([](double x) { return std::acosh(x); }, Units::kNoUnit);
    if (f == L"atanh") return unary([](double x) { return std::atanh(x); }, Units::kNoUnit);
    if (f == L"exp") return unary([](double x) { return std::exp(x); }, Units::kNoUnit);
    if (f == L"ln") return unary([](double x) { return std::log(x); }, Units::kNoUnit);
    if (f == L"log10") return unary([](double x) { return std::log10(x); }, Units::kNoUnit);
    if (f == L"sgn") return unary([](double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }, Units::kNoUnit);
    if (f == L"sqrt") {
      if (!Arity(n, 1, 1) || !Args(n, a)) return false;
      // The root of a value with a kind is always mixed, as no kind is recorded for half a power.
      out = Quantity{std::sqrt(a[0].m_Value), IsPlain(a[0].m_Kind) ? Units::kNoUnit : k_MixedKind};
      return Finite(out, n);
    }
    // Functions that keep the kind of their argument.
    using KeepFn = double (*)(double);
    KeepFn keep = nullptr;
    if (f == L"abs") keep = [](double x) { return std::fabs(x); };
    else if (f == L"int") keep = [](double x) { return std::trunc(x); };
    else if (f == L"nint") keep = [](double x) { return std::round(x); };
    else if (f == L"floor") keep = [](double x) { return std::floor(x); };
    else if (f == L"ceil") keep = [](double x) { return std::ceil(x); };
    if (keep) {
      if (!Arity(n, 1, 1) || !Args(n, a)) return false;
      // The rounding works on the SI value and keeps the kind: floor(2500mm) rounds 2.5 down and
      // gives 2 m. Halves in nint go away from zero, so 2.5 gives 3 and -2.5 gives -3.
      out = Quantity{keep(a[0].m_Value), a[0].m_Kind};
      return Finite(out, n);
    }
    if (f == L"log") {
      if (!Arity(n, 1, 2) || !Args(n, a)) return false;
      // One argument means the natural logarithm; a second one is the base, so log(8,2) is ln 8 /
      // ln 2 = 3. Base 1 has the logarithm 0 and is refused before the division.
      if (a.size() == 1) out = Quantity{std::log(a[0].m_Value), Units::kNoUnit};
      else {
        const double lb = std::log(a[1].m_Value);
        if (lb == 0.0) return Error(AString::Formatted(L"'%s' has base 1", n.GetName()));
        out = Quantity{std::log(a[0].m_Value) / lb, Units::kNoUnit};
      }
      return Finite(out, n);
    }
    if (f == L"pow") {
      if (!Arity(n, 2, 2) || !Args(n, a)) return false;
      out = Power(a[0], a[1]);
      return Finite(out, n);
    }
    if (f == L"atan2") {
      if (!Arity(n, 2, 2) || !Args(n, a)) return false;
      int kind = 0;
      if (!Unify(a[0], a[1], n.GetName(), kind)) return false;
      out = Quantity{std::atan2(a[0].m_Value, a[1].m_Value), Units::kAngle};
      return Finite(out, n);
    }
    if (f == L"min" || f == L"max") {
      if (!Arity(n, 1, static_cast<size_t>(-1)) || !Args(n, a)) return false;
      Quantity r = a[0];
      for (size_t i = 1; i < a.size(); ++i) {
        // Works on a copy, because Unify may convert either side. Once one argument has a kind,
        // the running result takes it on: with millimetres, min(5,3,2mm) first keeps the plain 3,
        // then compares 0.003 with 0.002 and gives 0.002 m.
        Quantity b = a[i];
        int kind = 0;
        if (!Unify(r, b, n.GetName(), kind)) return false;
        r.m_Kind = kind;
        if (f == L"min" ? b.m_Value < r.m_Value : b.m_Value > r.m_Value) r.m_Value = b.m_Value;
      }
      out = r;
      return Finite(out, n);
    }
    if (f == L"mod") {
      if (!Arity(n, 2, 2) || !Args(n, a)) return false;
      if (a[1].m_Value == 0.0) return Error(AString::Formatted(L"Division by zero in '%s'", n.GetName()));
      int kind = 0;
      if (!Unify(a[0], a[1], n.GetName(), kind)) return false;
      // The result has the sign of the dividend, as with fmod: mod(-7,3) is -1.
      out = Quantity{std::fmod(a[0].m_Value, a[1].m_Value), kind};
      return Finite(out, n);
    }
    if (f == L"if") {
      // Only the branch taken is evaluated: if(x, 1/x, 0) is safe for x = 0.
      if (!Arity(n, 3, 3)) return false;
      Quantity c;
      // The condition counts as true for any value but 0, whatever its kind. Args must not be used
      // here, since it would evaluate both branches; the result has the kind of the branch taken.
      if (!Eval(n.GetChild(0), c)) return false;
      return Eval(n.GetChild(c.m_Value != 0.0 ? 1 : 2), out);
    }
    return Error(AString::Formatted(L"Unknown function '%s'", n.GetName()));
  }

  IVariableResolver* m_Resolver;
  int m_ValueUnits;
};

}  // namespace

bool Expression::Evaluate(IVariableResolver* resolver, int valueUnits, Quantity& out, AString& error) const {
  Evaluator ev(resolver, valueUnits);
  // Evaluates into a local quantity, so `out` stays untouched on failure, just as `error` does on
  // success.
  Quantity q;
  if (!ev.Eval(*m_Root, q)) {
    error = ev.m_Error;
    return false;
  }
  out = q;
  return true;
}

}  // namespace val
