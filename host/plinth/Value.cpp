/*
 * Turns value texts into parsed expression trees and evaluates them to SI numbers. The
 * constructors parse and SetValueText adds the installed hook's consent, while Evaluate walks the
 * tree and lets a resolver recurse into the variables it meets. A constant built from a number
 * also carries that exact number, which Evaluate returns without touching the tree. The other
 * mutators build a new Value and assign it whole, so text, unit, tree and exact number stay in
 * step. The parser hook and the table of intrinsic names are shared by the whole process.
 */
#include "host/plinth/Value.h"

#include <cmath>
#include <map>

#include "host/plinth/ValueTextExchange.h"
#include "host/plinth/VariableValues.h"

namespace {

// Not owned: nothing here deletes it. Only SetValueText consults it; constructors and block
// reading bypass it.
IValueParser* s_ValueParser = nullptr;

// Longer chains of variables than this are refused rather than risking the stack.
constexpr size_t kMaxVariableDepth = 200;

// Built on first use, so code running during static initialization can call it too. Names match
// without regard to case: "freq" finds "Freq".
std::map<AString, int, AString::NoCaseLess>& IntrinsicVariables() {
  static std::map<AString, int, AString::NoCaseLess> s_Map = {
      {L"Freq", Units::kGigaHertz},
      {L"Phase", Units::kDegree},
      {L"Time", Units::kSecond},
  };
  return s_Map;
}

// Resolves names through a VariableValues, following the variables each one
// uses. Each variable is evaluated once per evaluation (a chain a1 = a0 + a0,
// a2 = a1 + a1... stays linear); the names being evaluated form a stack that
// catches circular definitions.
class VariableResolver : public val::IVariableResolver {
public:
  explicit VariableResolver(const VariableValues* vars) : m_Vars(vars) {}

  // Expression evaluation calls this for a variable name, and it evaluates that variable's own
  // tree with the same resolver, so the recursion shares one memo and one stack. An unknown name
  // gives false with `error` left alone; the later failures set it.
  bool ResolveVariable(const AString& name, val::Quantity& out, AString& error) override {
    if (!m_Vars) return false;
    const Value* v = m_Vars->GetVariable(name);
    if (!v) return false;
    auto memo = m_Memo.find(name);
    if (memo != m_Memo.end()) {
      out = memo->second;
      return true;
    }
    // With a, b, c on the stack and c using b, the match is at i = 1 and the message reads "b -> c
    // -> b"; a is left out because it is not part of the loop.
    for (size_t i = 0; i < m_Stack.size(); ++i) {
      if (m_Stack[i] != name) continue;
      AString chain;
      for (size_t j = i; j < m_Stack.size(); ++j) chain += m_Stack[j] + L" -> ";
      error = AString::Formatted(L"Circular definition: %s%s", chain, name);
      return false;
    }
    if (m_Stack.size() >= kMaxVariableDepth) {
      error = AString::Formatted(L"Variables are nested too deeply at '%s'", name);
      return false;
    }
    // Together with the next check this guarantees that GetExpression() is not null below.
    if (v->IsEmpty()) {
      error = AString::Formatted(L"Variable '%s' has no value", name);
      return false;
    }
    if (!v->IsValid()) {
      error = AString::Formatted(L"Variable '%s': %s", name, v->GetParseError());
      return false;
    }
    m_Stack.push_back(name);
    val::Quantity q;
    const bool ok = v->GetExpression()->Evaluate(this, v->GetUnits(), q, error);
    // Popped before the result is looked at, so a failed evaluation leaves the stack balanced as
    // well.
    m_Stack.pop_back();
    if (!ok) return false;
    // The variable's own unit is applied here, before the number enters the outer expression: "2"
    // held in millimetres arrives there as 0.002 m.
    out = val::Expression::FinishQuantity(q, v->GetUnits());
    m_Memo.emplace(name, out);
    return true;
  }

private:
  const VariableValues* m_Vars;
  std::vector<AString> m_Stack;
  // Filled only by successful evaluations. It lives as long as the resolver, which is one Evaluate
  // call, so changed variables are seen by the next call.
  std::map<AString, val::Quantity> m_Memo;
};

// Parses a text into `out` without asking the installed value parser.
bool ParseInto(const AString& text, int units, Value& out, AString* error) {
  // `out` is assigned only on success. An empty text succeeds and yields an empty value that keeps
  // `units`.
  const AString t = text.Trimmed();
  if (t.empty()) {
    out = Value(units);
    return true;
  }
  AString err;
  if (!val::Expression::Parse(t, &err)) {
    if (error) *error = err;
    return false;
  }
  out = Value(t, units);
  return true;
}

}  // namespace

AString NumberTextInUnits_G(double si, int units) {
  double n = si;
  if (const UnitDefinition* d = Units::GetUnitDef(units)) d->ConvertFromSIExact(si, n);
  return AString::FromDouble(n);
}

Value::Value(double si, int units) : m_Units(Units::GetWritableUnits(si, units)) {
  // The text names its unit, as if typed: Value(0.002, mm) reads "2mm". A
  // number too large for `units` is written in the SI unit of its kind, so
  // that the text still reads back to `si`.
  m_Text = NumberTextInUnits_G(si, m_Units) + Units::GetUnitString(m_Units);
  // The text is already set at this point, so such a value is invalid but not empty.
  if (!std::isfinite(si)) {
    m_ParseError = L"The value is not a finite number";
    return;
  }
  AString err;
  std::unique_ptr<val::Expression> e = val::Expression::Parse(m_Text, &err);
  if (!e) {
    m_ParseError = err;
    return;
  }
  m_Expr = std::move(e);
  // Reading the decimal text back and scaling it may round, so Evaluate answers the stored number
  // instead.
  m_HasExactSI = true;
  m_ExactSI = si;
}

Value::Value(const AString& text, int units) : m_Text(text.Trimmed()), m_Units(units) {
  if (m_Text.empty()) return;
  AString err;
  std::unique_ptr<val::Expression> e = val::Expression::Parse(m_Text, &err);
  if (!e) {
    m_ParseError = err;
    return;
  }
  // A constant that names its unit takes it.
  if (e->IsConstant() && e->GetConstantUnits() != Units::kNoUnits) m_Units = e->GetConstantUnits();
  m_Expr = std::move(e);
}

bool Value::InitializeValues(IQuorraApplication* app) {
  (void)IntrinsicVariables();
  return app != nullptr;
}

// The unit carries over from the earlier text: after "2mm", a bare "3" means 0.003 m.
bool Value::SetValueText(const AString& text, AString* error) { return SetValueText(text, m_Units, error); }

bool Value::SetValueText(const AString& text, int units, AString* error) {
  Value parsed;
  if (!ParseInto(text, units, parsed, error)) return false;
  // The hook sees a separate parsed value while this one is still unchanged, so a refusal needs no
  // undo. Clearing the value with an empty text does not ask the hook.
  if (s_ValueParser && !parsed.IsEmpty()) {
    AString err;
    if (!s_ValueParser->AcceptParsedValue(parsed, err)) {
      if (error) *error = err.empty() ? AString(L"The value was refused") : err;
      return false;
    }
  }
  *this = std::move(parsed);
  return true;
}

void Value::SetValue(double si) { *this = Value(si, m_Units); }

AString Value::GetValueText(bool withUnits) const {
  if (!m_Expr) return m_Text;
  if (!m_Expr->IsConstant()) return m_Text;
  // A constant's tree is a number or one sign over a number. "-2mm" is rebuilt as "-", "2" and the
  // unit of m_Units; a sign other than minus is dropped.
  const val::ExprNode& root = m_Expr->GetRoot();
  const bool negative = root.GetKind() == val::NodeKind::kUnary && root.GetOperator() == L'-';
  const val::ExprNode& num = root.GetKind() == val::NodeKind::kUnary ? root.GetChild(0) : root;
  AString t = negative ? AString(L"-") : AString();
  t += num.GetNumberText();
  if (withUnits) t += Units::GetUnitString(m_Units);
  return t;
}

int Value::GetExplicitUnits() const { return m_Expr ? m_Expr->GetConstantUnits() : static_cast<int>(Units::kNoUnits); }

void Value::SetUnits(int units) {
  if (IsConstant()) {
    // The text is rebuilt because the constructor lets a unit named in the text win: changing
    // m_Units alone would leave "2mm" saying millimetres.
    AString text = GetValueText(false);
    if (GetExplicitUnits() != Units::kNoUnits) text += Units::GetUnitString(units);
    *this = Value(text, units);
    return;
  }
  m_Units = units;
  m_HasExactSI = false;
}

bool Value::ConvertToUnits(int units) {
  if (!IsConstant() || Units::GetUnitKind(units) != GetUnitType()) return false;
  double si = 0.0;
  if (!Evaluate(si)) return false;
  // Checked first because the constructor would otherwise fall back to the SI unit without saying
  // so.
  if (Units::GetWritableUnits(si, units) != units) return false;
  *this = Value(si, units);
  return true;
}

namespace {
// Adds a name only when the first argument is a bare variable. All children are then visited, so
// nested dataset functions are found too.
void CollectDatasets(const val::ExprNode& node, std::set<AString>& out) {
  if (node.GetKind() == val::NodeKind::kFunction && node.GetNumChildren() > 0) {
    static const wchar_t* const kDatasetFunctions[] = {L"pwl", L"pwlx", L"pwl_periodic", L"cpwl", L"cpwlx"};
    for (const wchar_t* f : kDatasetFunctions)
      if (node.GetName().EqualsNoCase(f) && node.GetChild(0).GetKind() == val::NodeKind::kVariable) {
        out.insert(node.GetChild(0).GetName());
        break;
      }
  }
  for (size_t i = 0; i < node.GetNumChildren(); ++i) CollectDatasets(node.GetChild(i), out);
}
}  // namespace

// Adds to `datasets` without clearing it.
void Value::GetReferencedDatasets(std::set<AString>& datasets) const {
  if (m_Expr) CollectDatasets(m_Expr->GetRoot(), datasets);
}

std::vector<AString> Value::GetVariableNames() const {
  return m_Expr ? m_Expr->GetVariableNames() : std::vector<AString>();
}

bool Value::Evaluate(double& si, const VariableValues* vars, AString* error, int* unitKind) const {
  if (IsEmpty()) {
    if (error) *error = L"The value is empty";
    return false;
  }
  if (!m_Expr) {
    if (error) *error = m_ParseError;
    return false;
  }
  if (m_HasExactSI) {
    si = m_ExactSI;
    if (unitKind) *unitKind = GetUnitType();
    return true;
  }
  VariableResolver resolver(vars);
  val::Quantity q;
  AString err;
  if (!m_Expr->Evaluate(&resolver, m_Units, q, err)) {
    if (error) *error = err;
    return false;
  }
  // The finite check follows this step because scaling to SI can itself overflow.
  q = val::Expression::FinishQuantity(q, m_Units);
  if (!std::isfinite(q.m_Value)) {
    if (error) *error = L"The result is not a finite number";
    return false;
  }
  si = q.m_Value;
  if (unitKind) *unitKind = q.m_Kind;
  return true;
}

// A failure looks the same as a true zero; call Evaluate to tell them apart.
double Value::GetValue(const VariableValues* vars) const {
  double si = 0.0;
  return Evaluate(si, vars) ? si : 0.0;
}

double Value::GetNumberInUnits(const VariableValues* vars) const {
  double si = 0.0;
  if (!Evaluate(si, vars)) return 0.0;
  return Units::ConvertFromSI(si, m_Units);
}

bool Value::ReplaceWithEvaluatedValueBase(const VariableValues* vars, AString* error) {
  double si = 0.0;
  int kind = Units::kNoUnit;
  if (!Evaluate(si, vars, error, &kind)) return false;
  int units = m_Units;
  // "$w" in a value of type 90, with $w = 2mm, yields a length and so takes the default length
  // unit. A result with no kind or a mixed one keeps the value's unit.
  if (kind != Units::kNoUnit && kind != val::k_MixedKind && kind != Units::GetUnitKind(units))
    units = Units::GetDefaultUnits(kind);
  *this = Value(si, units);
  return true;
}

bool operator==(const Value& a, const Value& b) {
  if (a.IsConstant() && b.IsConstant()) {
    const int ka = a.GetUnitType(), kb = b.GetUnitType();
    // A plain number matches any kind, so equality is not transitive: 0 GHz equals 0 and 0 equals
    // 0 mm, yet 0 GHz differs from 0 mm. The SI numbers are compared without tolerance.
    if (ka != kb && ka != Units::kNoUnit && kb != Units::kNoUnit) return false;
    double sa = 0.0, sb = 0.0;
    return a.Evaluate(sa) && b.Evaluate(sb) && sa == sb;
  }
  return a.m_Text == b.m_Text && a.m_Units == b.m_Units;
}

// Handing back the previous hook lets a caller restore it when done.
IValueParser* Value::SetValueParser(IValueParser* parser) {
  IValueParser* prev = s_ValueParser;
  s_ValueParser = parser;
  return prev;
}

IValueParser* Value::GetValueParser() { return s_ValueParser; }

bool Value::GetIntrinsicVariable(const AString& name, int& units) {
  const auto& m = IntrinsicVariables();
  auto it = m.find(name);
  if (it == m.end()) return false;
  units = it->second;
  return true;
}

// Replaces the unit of a name already present, in whatever case it is spelled.
void Value::RegisterIntrinsicVariable(const AString& name, int units) { IntrinsicVariables()[name] = units; }

namespace io {

ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, Value& value, TExcRq rq) {
  return ExchangeAsText_T(
      block, reading, key, rq,
      [&](AString& text) {
        // A text that does not parse would not read back: refused.
        if (!value.IsEmpty() && !value.IsValid()) return false;
        // A bare "2" in millimetres is stored as "2mm". An expression such as "w*2" is stored
        // without its unit, so the value it is read into must already have the right one.
        text = value.GetValueText(true);
        return true;
      },
      [&](const AString& text) {
        Value parsed;
        if (!ParseInto(text, value.GetUnits(), parsed, nullptr)) return false;
        value = std::move(parsed);
        return true;
      });
}

}  // namespace io
