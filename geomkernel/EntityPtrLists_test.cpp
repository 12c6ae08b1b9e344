#include "geomkernel/EntityPtrLists.h"

#include <gtest/gtest.h>

#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"

namespace {

// A vertex the kernel does not hand out: the lists must leave it alone.
class PlainVertex : public IVertex {
public:
  explicit PlainVertex(std::int32_t id) : m_ID(id) {}
  std::int32_t GetID() const override { return m_ID; }
  std::int32_t GetBodyID() const override { return id::invalidID; }
  CPos3D GetPosition() const override { return {}; }

private:
  std::int32_t m_ID;
};

class CountedVertex : public IEditableVertex {
public:
  CountedVertex(std::int32_t id, int* releases) : m_ID(id), m_Releases(releases) {}
  std::int32_t GetID() const override { return m_ID; }
  std::int32_t GetBodyID() const override { return id::invalidID; }
  CPos3D GetPosition() const override { return {}; }
  void SetID(std::int32_t id) override { m_ID = id; }
  void Release() override { ++*m_Releases; }

private:
  std::int32_t m_ID;
  int* m_Releases;
};

TEST(EntityPtrLists, ReleaseOnlyEditableHandles) {
  int releases = 0;
  PlainVertex plain(1);
  CountedVertex counted(2, &releases);
  {
    CVertexPtrList list;
    list.push_back(&plain);
    list.push_back(&counted);
    list.push_back(nullptr);
    EXPECT_EQ(list.GetIDs(), (std::vector<std::int32_t>{1, 2, id::invalidID}));

    CVertexPtrList moved(std::move(list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(moved.size(), 3u);
  }
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(plain.GetID(), 1);

  // Moving onto a list gives back what it held first; the source ends empty.
  {
    CVertexPtrList target, source;
    target.push_back(&counted);
    source.push_back(&counted);
    target = std::move(source);
    EXPECT_EQ(releases, 2);
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(target.size(), 1u);
    target = std::move(target);  // onto itself: nothing happens
    EXPECT_EQ(target.size(), 1u);
  }
  EXPECT_EQ(releases, 3);
  // Triangles the same way (the leak checker sees a lost or doubly freed one).
  CTrianglePtrList triangles, more;
  triangles.push_back(new CFlatTriangle());
  more.push_back(new CSmoothTriangle());
  triangles = std::move(more);
  EXPECT_TRUE(more.empty());
  CTrianglePtrList moved(std::move(triangles));
  EXPECT_TRUE(triangles.empty());
  EXPECT_EQ(moved.size(), 1u);
}

TEST(EntityPtrLists, KernelHandlesAreGivenBack) {
  // Under the leak checker, a handle that is not given back is a failure.
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {1, 1, 1});
  const IBody* body = mgr->GetGeometryModel(nullptr)->GetBody(box);
  std::vector<std::int32_t> faceIDs;
  body->GetFaceIDs(faceIDs);
  CFacePtrList faces;
  body->GetFaces(faces);
  EXPECT_EQ(faces.GetIDs(), faceIDs);
  CEdgePtrList edges;
  body->GetEdges(edges);
  EXPECT_EQ(edges.size(), 12u);
  CVertexPtrList vertices;
  body->GetVertices(vertices);
  vertices.ReleaseAll();
  EXPECT_TRUE(vertices.empty());

  CTrianglePtrList triangles;
  ASSERT_TRUE(faces.front()->Facet(0, 15, triangles));
  EXPECT_GE(triangles.size(), 2u);
  triangles.push_back(nullptr);
  triangles.push_back(new CFlatTriangle());
}

}  // namespace
