/*
 * Checks the plane similarity against hand-worked values, against its own inverse and composition,
 * and through its stored forms. Quarter turns, the identity and stored round trips are compared
 * with exact equality, while random compositions get a tolerance of 1e-9. Where a precondition is
 * broken on purpose, an AssertRecorder is created first and then asked for the text of the failed
 * condition. The tests share no state, and the random one sets its own seed.
 */
#include "math/geometry/Transformation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/Line.h"
#include "plinthutils/Random.h"

namespace geom {
namespace {

void ExpectNear(const Point& a, const Point& b, double tol) {
  EXPECT_NEAR(a.m_X, b.m_X, tol);
  EXPECT_NEAR(a.m_Y, b.m_Y, tol);
}

TEST(Transformation, ExactQuarterTurnsAndMirrors) {
  AssertRecorder rec;
  // Relative to the centre (1, 1) the point is (1, 0). A quarter turn makes that (0, 1), and
  // adding the centre back gives (1, 2).
  EXPECT_EQ(Transformation(k_Degree_90, Point(1, 1)).TransformPoint(Point(2, 1)), Point(1, 2));
  EXPECT_EQ(Transformation(k_Degree_180, Point(1, 1)).TransformPoint(Point(3, 2)), Point(-1, 0));
  const Transformation m = Transformation::LinearMirroring(k_Azimuth_45);
  EXPECT_EQ(m.TransformPoint(Point(3, 1)), Point(1, 3));
  EXPECT_EQ(m.TransformAzimuth(k_Azimuth_0), k_Azimuth_90);
  EXPECT_EQ(m.GetMirrorAxis(), k_Azimuth_45);
  // The recorder must still be empty here: it shows that asking a mirroring for its axis is legal,
  // before the next calls break preconditions deliberately.
  EXPECT_EQ(rec.Count(), 0u);
  // The result is dropped because only the failed check matters: a mirroring has no plain rotation
  // to report.
  m.GetRotation();
  EXPECT_TRUE(rec.Has("!m_IsMirroring"));
  Transformation(k_Degree_90, k_Origin).GetMirrorAxis();
  EXPECT_TRUE(rec.Has("m_IsMirroring"));
  // A full turn maps exactly but is not the identity.
  const Transformation full(k_Degree_360, k_Origin);
  // The angle is not reduced, so the stored rotation stays at a full turn. The matrix equals the
  // identity's, yet IsIdentity looks for a rotation of exactly 0 and answers false.
  EXPECT_EQ(full.TransformPoint(Point(0.1, 0.7)), Point(0.1, 0.7));
  EXPECT_FALSE(full.IsIdentity());
  // Mirroring across a line.
  const Transformation across(Line(Point(0, 1), Point(1, 1)));
  // The mirror line is y = 1. The point lies 2 above it, so its image lies 2 below, at y = -1,
  // with x unchanged.
  EXPECT_EQ(across.TransformPoint(Point(5, 3)), Point(5, -1));
  EXPECT_TRUE(across.IsMirroring());
}

TEST(Transformation, ConstantsMatchTheirRuntimeForms) {
  // Equality covers the stored rotation as well as the matrix, so the radians written into the
  // constants must match the converted degrees to the last bit. That is also why the 270 degree
  // constant is compared with -90 degrees: its rotation is stored as a negative quarter turn.
  EXPECT_EQ(k_Rotation_90, Transformation(k_Degree_90, k_Origin));
  EXPECT_EQ(k_Rotation_270, Transformation(-k_Degree_90, k_Origin));
  EXPECT_EQ(k_Rotation_180, Transformation(k_Degree_180, k_Origin));
  EXPECT_TRUE(k_Identity.IsIdentity());
  EXPECT_EQ(k_Rotation_90.TransformPoint(Point(1, 0)), Point(0, 1));
  EXPECT_EQ(k_Rotation_270.TransformPoint(Point(1, 0)), Point(0, -1));
}

TEST(Transformation, IdentityReturnsItsInputsBitForBit) {
  const Point p(-0.0, 0.1);
  const Point q = k_Identity.TransformPoint(p);
  EXPECT_EQ(q, p);
  // Equality treats -0.0 and 0.0 as the same, so the sign bit is tested directly. Multiplying by
  // the identity matrix would add -0.0 and 0.0, giving 0.0 and losing the sign.
  EXPECT_TRUE(std::signbit(k_Identity.TransformVector(Vector(-0.0, 1)).m_X));
  const Azimuth az(k_Radians, 1.234);
  EXPECT_EQ(k_Identity.TransformAzimuth(az), az);
  // A scaling moves points but turns no direction, so the azimuth must come back unchanged even
  // with a centre off the origin.
  EXPECT_EQ(Transformation(2.0, Point(3, 3)).TransformAzimuth(az), az);
  EXPECT_NEAR(Transformation(k_Degree_30, Point(3, 3)).TransformAzimuth(k_Azimuth_0).GetDegrees(), 30, 1e-12);
}

TEST(Transformation, InverseAndComposition) {
  const Transformation s(4.0, Point(1, 0));
  const Transformation inv = s.GetInverse();
  EXPECT_EQ(inv.GetScaling(), 0.25);
  EXPECT_EQ(inv.TransformPoint(Point(1, 0)), Point(1, 0));
  // The point is (4, 4) away from the fixed centre (1, 0). A quarter of that is (1, 1), which
  // lands on (2, 1).
  EXPECT_EQ(inv.TransformPoint(Point(5, 4)), Point(2, 1));
  // A mirroring composed with itself has no mirroring and rotation 0.
  const Transformation m = Transformation::LinearMirroring(Azimuth(k_Degrees, 30));
  const Transformation mm = m.GetAppended(m);
  EXPECT_FALSE(mm.IsMirroring());
  EXPECT_EQ(mm.GetRotation(), 0.0);
  // Translations compose without touching the linear part.
  const Transformation t = Transformation(Vector(1, 2)).GetAppended(Transformation(Vector(3, 4)));
  EXPECT_TRUE(t.IsLinearIdentity());
  EXPECT_EQ(t.GetTranslation(), Vector(4, 6));
  EXPECT_EQ((k_Identity + Vector(1, 1)).TransformPoint(k_Origin), Point(1, 1));
}

TEST(Transformation, ComposedMapsAgreeWithApplyingInTurn) {
  // The fixed seed makes a failing iteration repeatable.
  base::SetRandomSeed_G(11);
  auto rnd = [] { return base::GetRandomDouble_G() * 20 - 10; };
  for (int i = 0; i < 300; ++i) {
    auto make = [&](int kind) {
      const Point c(rnd(), rnd());
      switch (kind % 4) {
        case 0: return Transformation(Angle(k_Radians, rnd()), c);
        // The 0.1 offset keeps the factor above zero even for a draw of 0, as the constructor
        // requires a positive scaling.
        case 1: return Transformation(0.1 + base::GetRandomDouble_G() * 5, c);
        case 2: return Transformation(Line(c, Point(rnd(), rnd())));
        default: return Transformation(Vector(rnd(), rnd()));
      }
    };
    // The two kinds advance at different speeds, so 16 consecutive iterations pair each of the
    // four kinds with each other and with itself. For i = 5 the kinds are 1 and 2, a scaling
    // followed by a mirroring.
    const Transformation a = make(i), b = make(i / 4 + 1);
    const Point p(rnd(), rnd());
    const Transformation ab = a.GetAppended(b);
    ExpectNear(ab.TransformPoint(p), b.TransformPoint(a.TransformPoint(p)), 1e-9);
    ExpectNear(ab.GetInverse().TransformPoint(ab.TransformPoint(p)), p, 1e-9);
    ExpectNear(a.GetInverse().GetAppended(a).TransformPoint(p), p, 1e-9);
    const Azimuth az(k_Radians, rnd());
    const Vector v(az, 1.0);
    const Azimuth mapped = ab.TransformAzimuth(az);
    // This sets the direction mapped as an azimuth against the one obtained through the matrix.
    // The angle between them is compared, not their values, since two nearly equal directions on
    // either side of zero can differ by almost a full turn in value.
    EXPECT_NEAR(ab.TransformVector(v).GetAzimuth().GetMinAbsAngleTo(mapped).GetValue(), 0, 1e-9);
  }
}

TEST(Transformation, BlockFormRoundTripsAndRejectsDamage) {
  // Mirroring, rotation and scaling are all away from their defaults here, so a value lost or
  // swapped in storage would show up.
  const Transformation t = Transformation::LinearMirroring(Azimuth(k_Degrees, 33)).GetAppended(Transformation(2.5, k_Origin));
  io::CBlock b;
  EXPECT_TRUE(t.WriteToBlock(b));
  io::CBlock back;
  ASSERT_EQ(io::CBlock::Unpack(b.Pack(), back), 0);
  Transformation r;
  EXPECT_EQ(r.ReadFromBlock(back), 0);
  EXPECT_EQ(r, t);

  auto block = [](double scale, const io::CBlock_value& mirror, bool withAngle) {
    io::CBlock blk;
    blk << io::CBlock_named_value(L"scale", io::CBlock_value(scale));
    blk << io::CBlock_named_value(L"mirror", mirror);
    if (withAngle) blk << io::CBlock_named_value(L"angle", io::CBlock_value(90.0));
    return blk;
  };
  struct Case {
    const char* name;
    io::CBlock blk;
    int want;
  };
  const Case cases[] = {
      {"good", block(2, io::CBlock_value(false), true), 0},
      {"no angle", block(2, io::CBlock_value(false), false), -1},
      {"mirror not a bool", block(2, io::CBlock_value(L"yes"), true), -1},
      {"zero scale", block(0, io::CBlock_value(false), true), -1},
      {"negative scale", block(-2, io::CBlock_value(false), true), -1},
      {"infinite scale", block(HUGE_VAL, io::CBlock_value(false), true), -1},
      {"nan scale", block(std::nan(""), io::CBlock_value(false), true), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a translation rather than the identity lets the loop see that a refused read
    // leaves the target as it was.
    Transformation x(Vector(1, 1));
    EXPECT_EQ(x.ReadFromBlock(c.blk), c.want);
    if (c.want != 0) {
      EXPECT_EQ(x, Transformation(Vector(1, 1)));
    }
  }
  Transformation x;
  ASSERT_EQ(x.ReadFromBlock(cases[0].blk), 0);
  // Scaling (1, 0) by 2 and turning it by 90 degrees gives (0, 2), so both stored values took
  // effect.
  EXPECT_EQ(x.TransformPoint(Point(1, 0)), Point(0, 2));
}

TEST(Transformation, FunctionFormRoundTripsAndSeparatesMissingFromDamaged) {
  const Transformation t = Transformation(Angle(k_Degrees, 17), Point(3, -2)).GetAppended(Transformation(0.5, Point(1, 1)));
  io::CBlock_func f(L"t");
  EXPECT_TRUE(t.WriteToFunc(f));
  io::CBlock outer;
  outer << f;
  io::CBlock back;
  ASSERT_EQ(io::CBlock::Unpack(outer.Pack(), back), 0);
  Transformation r;
  ASSERT_NE(io::FindFuncInBlock_G(back, L"t"), nullptr);
  EXPECT_EQ(r.ReadFromFunc(*io::FindFuncInBlock_G(back, L"t")), 0);
  EXPECT_EQ(r, t);

  // Builds the function form with "s" or "ty" left out on request. Unlike the block form, where an
  // absent "angle" is damage (-1), an absent value here must be reported as missing (2).
  auto func = [](bool withS, const io::CBlock_value& s, bool withTy) {
    io::CBlock_func g(L"t");
    if (withS) g.AddNamed(L"s", s);
    g.AddNamed(L"m", io::CBlock_value(false));
    g.AddNamed(L"a", io::CBlock_value(0.0));
    g.AddNamed(L"tx", io::CBlock_value(1.0));
    if (withTy) g.AddNamed(L"ty", io::CBlock_value(2.0));
    return g;
  };
  struct Case {
    const char* name;
    io::CBlock_func f;
    int want;
  };
  const Case cases[] = {
      {"good", func(true, io::CBlock_value(1.0), true), 0},
      {"missing s", func(false, io::CBlock_value(1.0), true), 2},
      {"unreadable s", func(true, io::CBlock_value(L"big"), true), -1},
      {"zero s", func(true, io::CBlock_value(0.0), true), -1},
      {"missing ty", func(true, io::CBlock_value(1.0), false), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transformation x(Vector(5, 5));
    EXPECT_EQ(x.ReadFromFunc(c.f), c.want);
    if (c.want != 0) {
      EXPECT_EQ(x, Transformation(Vector(5, 5)));
    }
  }
}

TEST(Transformation, RecordsStoredForms) {
  io::CBlock b;
  const Rotation rot{Point(1, 2), Angle(k_Degrees, 12.5)};
  const Scaling sc{Point(-1, 0), 3};
  EXPECT_TRUE(WriteRotationToBlock_G(b, L"r", rot));
  EXPECT_TRUE(WriteScalingToBlock_G(b, L"s", sc));
  Rotation r2;
  Scaling s2;
  EXPECT_EQ(ReadRotationFromBlock_G(b, L"r", r2), 0);
  EXPECT_EQ(ReadScalingFromBlock_G(b, L"s", s2), 0);
  EXPECT_EQ(r2.m_Center, rot.m_Center);
  EXPECT_EQ(r2.m_Angle, rot.m_Angle);
  EXPECT_EQ(s2.m_Center, sc.m_Center);
  EXPECT_EQ(s2.m_Factor, 3.0);
  // An unknown name answers 2, which callers can tell apart from the -1 for an item that is
  // present but damaged.
  EXPECT_EQ(ReadRotationFromBlock_G(b, L"x", r2), 2);
  io::CBlock bad;
  io::CBlock_func two(L"two");
  // The item holds two numbers where three are expected, so it counts as damaged, not missing.
  two << io::CBlock_value(1.0) << io::CBlock_value(2.0);
  io::CBlock_func neg(L"neg");
  neg << io::CBlock_value(1.0) << io::CBlock_value(2.0) << io::CBlock_value(-1.0);
  bad << two << neg;
  EXPECT_EQ(ReadRotationFromBlock_G(bad, L"two", r2), -1);
  EXPECT_EQ(ReadScalingFromBlock_G(bad, L"neg", s2), -1);
  // The refused factor of -1 must not reach the target, which still holds the 3 read earlier.
  EXPECT_EQ(s2.m_Factor, 3.0);
}

TEST(Transformation, MatrixAndScalingCheck) {
  double m[9];
  (Transformation(k_Degree_90, k_Origin) + Vector(5, 6)).GetMatrix3x3(m);
  // Columns come one after another: (0, 1, 0) and (-1, 0, 0) for the quarter turn, then the added
  // translation (5, 6) with the closing 1.
  const double want[9] = {0, 1, 0, -1, 0, 0, 5, 6, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], want[i]) << i;
  AssertRecorder rec;
  // The temporary exists only to run the constructor's check on a zero factor.
  Transformation(0.0, k_Origin);
  EXPECT_TRUE(rec.Has("m_Scaling > 0.0"));
}

}  // namespace
}  // namespace geom
