#include "host/plinth/Geom3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

TEST(CBox3D, EmptyBoxAndExtension) {
  CBox3D b;
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_FALSE(b.Contains({0, 0, 0}));
  b.Extend(CPos3D(1, 2, 3));
  EXPECT_FALSE(b.IsEmpty());
  EXPECT_EQ(b.GetMin(), CPos3D(1, 2, 3));
  EXPECT_EQ(b.GetMax(), CPos3D(1, 2, 3));
  b.Extend(CBox3D({-1, 5, 0}, {0, 4, 7}));
  EXPECT_EQ(b, CBox3D({-1, 2, 0}, {1, 5, 7}));
  EXPECT_EQ(b.Size(), CVec3D(2, 3, 7));
  b.Extend(CBox3D());  // an empty box adds nothing
  EXPECT_EQ(b, CBox3D({-1, 2, 0}, {1, 5, 7}));
  EXPECT_FALSE(CBox3D({1, 1, 1}, {0, 0, 0}).IsEmpty());  // corners in any order
}

// Boxes [0,1]^3 against a box moved along x; gap = offset - 1.
TEST(CBox3D, RelationAtTolerance) {
  const CBox3D a({0, 0, 0}, {1, 1, 1});
  struct Case {
    double offset, tol;
    CBox3D::Relation expected;
  } cases[] = {
      {0.5, 1e-6, CBox3D::k_Overlapping},  // overlap 0.5 on x
      {1.0, 1e-6, CBox3D::k_Touching},     // faces meet
      {1.0 + 5e-7, 1e-6, CBox3D::k_Touching},
      {1.0 + 2e-6, 1e-6, CBox3D::k_Separate},
      {1.0 - 5e-7, 1e-6, CBox3D::k_Touching},  // overlap within the tolerance
      {1.5, 1.0, CBox3D::k_Touching},          // 0.5 apart, tolerance 1
      {3.0, 1.0, CBox3D::k_Separate},          // 2 apart, tolerance 1
      {-2.0, 0.0, CBox3D::k_Separate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " tol " << c.tol);
    const CBox3D b({c.offset, 0, 0}, {c.offset + 1, 1, 1});
    EXPECT_EQ(a.GetRelation(b, c.tol), c.expected);
    EXPECT_EQ(b.GetRelation(a, c.tol), c.expected);  // symmetric
  }
  EXPECT_EQ(a.GetRelation(CBox3D(), 10), CBox3D::k_Separate);
  // Separated on one axis is enough, whatever the others do.
  EXPECT_TRUE(a.IsSeparate(CBox3D({0, 0, 5}, {1, 1, 6}), 1e-6));
}

TEST(CTransf3D, RotationsComposeAndInvert) {
  const CTransf3D rz = CTransf3D::Rotation(2, kPi / 2);
  // Quarter turns are exact.
  EXPECT_EQ(rz.Transform({1, 0, 0}), CPos3D(0, 1, 0));
  EXPECT_EQ(CTransf3D::Rotation(0, kPi / 2).Transform({0, 1, 0}), CPos3D(0, 0, 1));
  EXPECT_EQ(CTransf3D::Rotation(1, kPi / 2).Transform({0, 0, 1}), CPos3D(1, 0, 0));
  // b first, then a.
  const CTransf3D t = rz * CTransf3D::Translation({1, 0, 0});
  EXPECT_EQ(t.Transform({0, 0, 0}), CPos3D(0, 1, 0));
  const CTransf3D general = CTransf3D::Rotation({1, 2, 3}, {1, -1, 2}, 0.7) * CTransf3D::Translation({4, 5, 6});
  const CPos3D p(0.3, -2, 7);
  EXPECT_TRUE(general.Inverse().Transform(general.Transform(p)).IsEqual(p, 1e-12));
  EXPECT_TRUE(general.TransformInverse(general.Transform(p)).IsEqual(p, 1e-12));
  EXPECT_TRUE((general * general.Inverse()).IsIdentity(1e-12));
  // A rotation about an axis keeps the points of the axis.
  EXPECT_TRUE(CTransf3D::Rotation({1, 2, 3}, {1, -1, 2}, 0.7).Transform({2, 1, 5}).IsEqual({2, 1, 5}, 1e-12));
  EXPECT_FALSE(CTransf3D::Translation({1, 0, 0}).HasRotation());
  EXPECT_TRUE(rz.HasRotation());
}

// The angles come back, and rotating by -az about Z, then -ay about Y, then
// -ax about X undoes the rotation.
TEST(CTransf3D, RotationAnglesRoundTripAndUndo) {
  const double cases[][3] = {{0.1, 0.2, 0.3}, {-1.2, 0.5, 2.9}, {kPi / 2, 0, 0}, {0, 0, -kPi / 2},
                             {0.4, -1.3, -3.0}, {2.0, 1.0, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2]);
    CTransf3D t = CTransf3D::Translation({1, 2, 3});
    t.SetRotationAngles(c[0], c[1], c[2]);
    double ax, ay, az;
    t.GetRotationAngles(ax, ay, az);
    EXPECT_NEAR(ax, c[0], 1e-12);
    EXPECT_NEAR(ay, c[1], 1e-12);
    EXPECT_NEAR(az, c[2], 1e-12);
    const CTransf3D undo = CTransf3D::Rotation(0, -ax) * CTransf3D::Rotation(1, -ay) * CTransf3D::Rotation(2, -az);
    CTransf3D rotOnly = t;
    rotOnly.SetTranslation({0, 0, 0});
    EXPECT_TRUE((undo * rotOnly).IsIdentity(1e-12));
  }
  // Gimbal lock: ay = 90 deg; the angles still rebuild the same rotation.
  CTransf3D g;
  g.SetRotationAngles(0.3, kPi / 2, 0.8);
  double ax, ay, az;
  g.GetRotationAngles(ax, ay, az);
  EXPECT_DOUBLE_EQ(ay, kPi / 2);
  CTransf3D back;
  back.SetRotationAngles(ax, ay, az);
  EXPECT_TRUE(back.IsEqual(g, 1e-12));
}

TEST(CTransf3D, FromFrame) {
  CTransf3D t;
  ASSERT_TRUE(CTransf3D::FromFrame({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, t));
  EXPECT_TRUE(t.Transform({1, 0, 0}).IsEqual({1, 1, 0}, 1e-15));
  EXPECT_TRUE(t.Transform({0, 0, 1}).IsEqual({1, 0, 1}, 1e-15));
  // The y axis is made orthogonal to x.
  ASSERT_TRUE(CTransf3D::FromFrame({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, t));
  EXPECT_TRUE(t.TransformVector({0, 1, 0}).IsEqual({0, 1, 0}, 1e-15));
  EXPECT_FALSE(CTransf3D::FromFrame({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, t));
  EXPECT_FALSE(CTransf3D::FromFrame({0, 0, 0}, {0, 0, 0}, {0, 1, 0}, t));
  EXPECT_TRUE(t.IsIdentity());
}

TEST(CPlane3D, DistanceAndProjection) {
  const CPlane3D p({0, 0, 2}, {0, 0, 5});
  EXPECT_EQ(p.GetNormal(), CVec3D(0, 0, 1));
  EXPECT_DOUBLE_EQ(p.SignedDistance({3, 4, 1}), -1);
  EXPECT_TRUE(p.IsOnPlane({7, 7, 2 + 1e-11}, 1e-10));
  EXPECT_FALSE(p.IsOnPlane({7, 7, 2 + 2e-10}, 1e-10));
  EXPECT_EQ(p.Project({3, 4, 9}), CPos3D(3, 4, 2));
  const CPlane3D q = p.Transformed(CTransf3D::Rotation(0, kPi / 2));
  EXPECT_TRUE(q.GetNormal().IsEqual({0, -1, 0}, 1e-15));
  EXPECT_EQ(CPlane3D({0, 0, 0}, {0, 0, 0}).GetNormal(), CVec3D(0, 0, 1));
  EXPECT_EQ(CUnitVector3D(3, 0, 4), CVec3D(0.6, 0, 0.8));
}
