/*
 * Tests the expression parser and evaluator through their public interface, using hand-computed
 * results. The first tests parse text and inspect the tree: node kinds, operators, positions, and
 * the text written back. Others feed in broken or very deep input and check that parsing answers
 * null with a message instead of crashing. The evaluation tests go through a shared helper that
 * parses, evaluates and finishes a result in SI, while the last test supplies variables through
 * its own resolver. Most checks are tables of rows, each traced by its text so that a failure
 * names its row.
 */
#include "host/plinth/Expression.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/plinth/Units.h"

namespace {

using val::Expression;
using val::NodeKind;
using val::Quantity;

constexpr double kPi = 3.14159265358979323846;

TEST(Expression, TreeOfProjectVariableTimesTwoPlusMillimetre) {
  AString err;
  auto e = Expression::Parse(L"$w*2+1mm", &err);
  ASSERT_TRUE(e) << err;
  const val::ExprNode& root = e->GetRoot();
  ASSERT_EQ(root.GetKind(), NodeKind::kBinary);
  EXPECT_EQ(root.GetOperator(), L'+');
  // A binary node sits at its operator, index 4 in "$w*2+1mm", not at the start of its left
  // operand.
  EXPECT_EQ(root.GetPosition(), 4u);
  ASSERT_EQ(root.GetNumChildren(), 2u);
  const val::ExprNode& prod = root.GetChild(0);
  ASSERT_EQ(prod.GetKind(), NodeKind::kBinary);
  EXPECT_EQ(prod.GetOperator(), L'*');
  EXPECT_EQ(prod.GetChild(0).GetKind(), NodeKind::kVariable);
  EXPECT_EQ(prod.GetChild(0).GetName(), AString(L"$w"));
  EXPECT_TRUE(prod.GetChild(0).IsProjectVariable());
  EXPECT_EQ(prod.GetChild(1).GetKind(), NodeKind::kNumber);
  EXPECT_EQ(prod.GetChild(1).GetUnits(), Units::kNoUnits);
  const val::ExprNode& mm = root.GetChild(1);
  ASSERT_EQ(mm.GetKind(), NodeKind::kNumber);
  EXPECT_EQ(mm.GetNumberText(), AString(L"1"));
  EXPECT_EQ(mm.GetUnits(), Units::kMillimeter);
  // Compared exactly: 1 mm has to read as the very double 0.001.
  EXPECT_EQ(mm.GetSIValue(), 0.001);
  EXPECT_EQ(e->GetVariableNames(), std::vector<AString>{L"$w"});
  EXPECT_FALSE(e->IsConstant());
}

TEST(Expression, ShapesAndTextBack) {
  struct {
    const wchar_t* text;
    const wchar_t* back;  // ToText: white space gone, the rest as typed
    NodeKind root;
  } cases[] = {
      {L"-2^2", L"-2^2", NodeKind::kUnary},  // unary minus binds looser than ^
      {L"(a + b) * c", L"(a+b)*c", NodeKind::kBinary},
      {L"sin(x, 2)", L"sin(x,2)", NodeKind::kFunction},
      {L"f()", L"f()", NodeKind::kFunction},
      {L"1 mm", L"1mm", NodeKind::kNumber},
      {L".5e-3GHz", L".5e-3GHz", NodeKind::kNumber},
      {L"2 * m", L"2*m", NodeKind::kBinary},  // a name after an operator is a variable
      {L"2 meter (3)", L"", NodeKind::kNumber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    AString err;
    auto e = Expression::Parse(c.text, &err);
    // An empty `back` marks a text that must be refused; the row's node kind is then not looked
    // at, and the loop moves on before the null tree could be dereferenced.
    if (AString(c.back).empty()) {
      EXPECT_FALSE(e);
      continue;
    }
    ASSERT_TRUE(e) << err;
    EXPECT_EQ(e->ToText(), AString(c.back));
    EXPECT_EQ(e->GetRoot().GetKind(), c.root);
  }
  auto f = Expression::Parse(L"max(a, b, $c)");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->GetRoot().GetNumChildren(), 3u);
  EXPECT_EQ(f->GetVariableNames(), (std::vector<AString>{L"a", L"b", L"$c"}));
  auto paren = Expression::Parse(L"(1)");
  ASSERT_TRUE(paren);
  // Parentheses keep a node of their own around the number, otherwise ToText could not return
  // "(a+b)*c" with its brackets.
  EXPECT_EQ(paren->GetRoot().GetKind(), NodeKind::kParentheses);
  EXPECT_EQ(paren->GetRoot().GetChild(0).GetKind(), NodeKind::kNumber);
}

TEST(Expression, SyntaxErrorsNameThePosition) {
  struct {
    const wchar_t* text;
    size_t pos;  // 0-based position of the fault
    const wchar_t* says;
  } cases[] = {
      {L"", 0, L"empty"},
      {L"   ", 3, L"empty"},
      {L"1+", 2, L"ends too early"},
      {L"(1", 2, L"')' expected"},
      {L"1)", 1, L"unexpected ')'"},
      {L"2*/3", 2, L"unexpected '/'"},
      {L"$", 0, L"'$'"},
      {L"$1", 0, L"'$'"},
      {L"1 2", 2, L"unexpected '2'"},
      {L"f(1,", 4, L"ends too early"},
      {L"f(1 2)", 4, L"',' or ')' expected"},
      {L"1Mm", 1, L"unknown unit 'Mm'"},
      {L"1mm2", 1, L"unknown unit 'mm2'"},
      {L"a b", 2, L"unexpected 'b'"},
      {L"3 # 4", 2, L"unexpected '#'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    AString err;
    // No text in the table is this long, so a failed parse that leaves the position unset shows up
    // as 999.
    size_t pos = 999;
    EXPECT_FALSE(Expression::Parse(c.text, &err, &pos));
    // The position is that of the faulty token, not of the expression around it: in "1Mm" the unit
    // at 1, not the number at 0. When the text ends too soon it is the text's length, as 2 for
    // "1+".
    EXPECT_EQ(pos, c.pos);
    EXPECT_TRUE(err.StartsWith(L"Syntax error at position ")) << err;
    // Only a fragment is looked for, with -1 meaning not found, so the wording around it may
    // change.
    EXPECT_NE(err.Find(c.says), -1) << err;
  }
}

TEST(Expression, DeepNestingIsRefusedNotCrashed) {
  AString err;
  EXPECT_FALSE(Expression::Parse(AString(5000, L'(') + L"1" + AString(5000, L')'), &err));
  EXPECT_NE(err.Find(L"nested too deeply"), -1) << err;
  // Signs nest as brackets do, since the grammar's unary rule refers to itself.
  EXPECT_FALSE(Expression::Parse(AString(5000, L'-') + L"1", &err));
  // A long sum is a deep tree too: 500 terms are fine, 5000 are refused.
  AString sum = L"1";
  // Sums group to the left, so each "+1" puts the whole tree so far under a new root and adds one
  // level. With the leading 1 this makes 501 terms, hence the value 501 below.
  for (int i = 0; i < 500; ++i) sum += L"+1";
  auto e = Expression::Parse(sum, &err);
  ASSERT_TRUE(e) << err;
  Quantity q;
  ASSERT_TRUE(e->Evaluate(nullptr, Units::kNoUnits, q, err)) << err;
  EXPECT_EQ(q.m_Value, 501.0);
  // Appends to the same text, which now has 5001 terms.
  for (int i = 0; i < 4500; ++i) sum += L"+1";
  EXPECT_FALSE(Expression::Parse(sum, &err));
  EXPECT_NE(err.Find(L"nested too deeply"), -1) << err;
}

// Evaluates in a value of `units` and finishes the result (SI).
bool Eval(const wchar_t* text, int units, Quantity& q, AString& err) {
  auto e = Expression::Parse(text, &err);
  if (!e) return false;
  if (!e->Evaluate(nullptr, units, q, err)) return false;
  // Needed for plain results: "2" in millimetres evaluates to a plain 2 and only here becomes
  // 0.002 with the kind length. It runs only after a successful evaluation, so a failure leaves
  // `q` as Evaluate left it.
  q = Expression::FinishQuantity(q, units);
  return true;
}

// The temperature rows show two ways of scaling. In "22cel+5" the 5 is a difference, so 295.15 + 5
// = 300.15, while a lone "22" takes the offset, 22 + 273.15 = 295.15. In "-10cel" the sign applies
// before the offset, giving 263.15; negating the SI value would give -283.15.
TEST(Expression, EvaluatesWithUnitKinds) {
  struct {
    const wchar_t* text;
    int valueUnits;
    double si;
    int kind;
  } cases[] = {
      {L"1+2*3", Units::kNoUnits, 7.0, Units::kNoUnit},
      {L"2^-1", Units::kNoUnits, 0.5, Units::kNoUnit},
      {L"-2^2", Units::kNoUnits, -4.0, Units::kNoUnit},
      {L"2^3^2", Units::kNoUnits, 512.0, Units::kNoUnit},  // 2^(3^2)
      {L"1mm+1in", Units::kNoUnits, 0.0264, Units::kLength},  // 0.001 + 0.0254
      {L"1mm+1in", Units::kMillimeter, 0.0264, Units::kLength},
      {L"1mm+1", Units::kMillimeter, 0.002, Units::kLength},  // plain side in the value's unit
      {L"1mm+1", Units::kNoUnits, 1.001, Units::kLength},     // ... or SI
      {L"22cel+5", Units::kCelsius, 300.15, Units::kTemperature},  // 27cel
      {L"2", Units::kMillimeter, 0.002, Units::kLength},     // plain whole result in the value's unit
      {L"22", Units::kCelsius, 295.15, Units::kTemperature},
      {L"-10cel", Units::kNoUnits, 263.15, Units::kTemperature},
      {L"1mm/1mm", Units::kNoUnits, 1.0, Units::kNoUnit},
      {L"2*1GHz", Units::kNoUnits, 2e9, Units::kFrequency},
      {L"atan2(1mm, 1mm)", Units::kNoUnits, kPi / 4, Units::kAngle},
      {L"asin(1)", Units::kDegree, kPi / 2, Units::kAngle},
      {L"cos(0)", Units::kNoUnits, 1.0, Units::kNoUnit},
      {L"max(1mm, 2mm, 0.5mm)", Units::kNoUnits, 0.002, Units::kLength},
      {L"min(3, 1, 2)", Units::kNoUnits, 1.0, Units::kNoUnit},
      {L"if(0, 1/0, 3)", Units::kNoUnits, 3.0, Units::kNoUnit},  // the branch not taken is not evaluated
      {L"log(8, 2)", Units::kNoUnits, 3.0, Units::kNoUnit},
      {L"ln(1)", Units::kNoUnits, 0.0, Units::kNoUnit},
      {L"log10(1000)", Units::kNoUnits, 3.0, Units::kNoUnit},
      {L"PI", Units::kNoUnits, kPi, Units::kNoUnit},
      {L"mod(7, 3)", Units::kNoUnits, 1.0, Units::kNoUnit},
      {L"abs(-2mm)", Units::kNoUnits, 0.002, Units::kLength},
      {L"nint(2.5)+int(-1.5)+floor(1.5)+ceil(1.2)+sgn(-3)", Units::kNoUnits, 4.0, Units::kNoUnit},  // 3-1+1+2-1
      {L"sqrt(16)", Units::kNoUnits, 4.0, Units::kNoUnit},
      {L"pow(2, 10)", Units::kNoUnits, 1024.0, Units::kNoUnit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    Quantity q;
    AString err;
    ASSERT_TRUE(Eval(c.text, c.valueUnits, q, err)) << err;
    // The tolerance is absolute up to 1 and relative above it: 1e-12 for 0.0264, but 0.002 for
    // 2e9, where a fixed 1e-12 would be finer than a double can resolve.
    EXPECT_NEAR(q.m_Value, c.si, 1e-12 * std::max(1.0, std::fabs(c.si)));
    EXPECT_EQ(q.m_Kind, c.kind);
  }
  // sin of 30 degrees: sin(pi/6).
  Quantity q;
  AString err;
  ASSERT_TRUE(Eval(L"sin(30deg)", Units::kNoUnits, q, err));
  // Not compared exactly, because pi/6 has no exact double and the sine may miss 0.5 by a last
  // bit.
  EXPECT_NEAR(q.m_Value, 0.5, 1e-15);
}

TEST(Expression, EvaluationErrors) {
  struct {
    const wchar_t* text;
    const wchar_t* says;
  } cases[] = {
      {L"1/0", L"Division by zero at position 2"},
      {L"1mm/(2-2)", L"Division by zero"},
      {L"mod(1, 0)", L"Division by zero"},
      {L"sqrt(-1)", L"'sqrt' gives no finite number"},
      {L"ln(0)", L"'ln' gives no finite number"},
      {L"10^400", L"'^' gives no finite number"},
      {L"foo(1)", L"Unknown function 'foo'"},
      {L"sin(1mm)", L"'sin' takes an angle or a plain number, not a length"},
      {L"1mm+1deg", L"Incompatible units: sum of length and angle"},
      {L"max(1GHz, 1s)", L"Incompatible units"},
      {L"w", L"Undefined variable 'w'"},
      {L"$w+1", L"Undefined variable '$w'"},
      {L"log(2, 1)", L"has base 1"},
      {L"sin(1, 2)", L"'sin' takes 1 argument, not 2"},
      {L"log()", L"'log' takes 1 to 2 arguments, not 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    // Marker values: a failed evaluation must not write a partial result into the caller's
    // quantity, and the -7 is checked again below.
    Quantity q{-7.0, 3};
    AString err;
    EXPECT_FALSE(Eval(c.text, Units::kNoUnits, q, err));
    // The fragment also shows which step failed, as Eval answers false for syntax errors too. In
    // "1/0" the reported position 2 is that of the divisor, not of the '/' at 1.
    EXPECT_NE(err.Find(c.says), -1) << err;
    EXPECT_EQ(q.m_Value, -7.0);
  }
}

TEST(Expression, ResolverSuppliesNamesAndMayShadowPi) {
  class R : public val::IVariableResolver {
  public:
    bool ResolveVariable(const AString& name, Quantity& out, AString& error) override {
      if (name == L"w") { out = Quantity{0.002, Units::kLength}; return true; }
      if (name == L"pi") { out = Quantity{3.0, Units::kNoUnit}; return true; }
      if (name == L"bad") { error = L"bad is broken"; return false; }
      return false;
    }
  } r;
  // With w = 0.002 and pi = 3 the product is 0.006; the constant would give about 0.00628. The
  // second term is a plain zero, so it changes neither the number nor the kind length.
  auto e = Expression::Parse(L"w*pi + PI*0");
  Quantity q;
  AString err;
  ASSERT_TRUE(e->Evaluate(&r, Units::kNoUnits, q, err)) << err;
  EXPECT_DOUBLE_EQ(q.m_Value, 0.006);  // the variable pi, not the constant
  EXPECT_EQ(q.m_Kind, Units::kLength);
  EXPECT_FALSE(Expression::Parse(L"1+bad")->Evaluate(&r, Units::kNoUnits, q, err));
  // The resolver's own message must come through unchanged, with no prefix or position added.
  EXPECT_EQ(err, AString(L"bad is broken"));
}

}  // namespace
