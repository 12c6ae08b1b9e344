// Assignments in the 3-D view: the display cache of one assignment in one
// design instance (CAssignableVisDataCache), the drawing helpers and the
// owner of a temporary assignment shown while one is edited
// (CAssignableVisualization), and the frame of an animated view
// (CAssignableFrame).
//
// Assigned faces are drawn as a textured overlay and assigned edges as thick
// lines, both recorded once into the cache's display list (rebuilt only when
// the cache is cleared) and replayed on every paint; names, normals and
// labelled lines are drawn on the device at paint time.
//
//   CAssignableVisDataCache& cache = ui.GetVisCache(instance);
//   ui.RefreshVisCache(cache, &values);          // faces, edges, label anchors
//   ui.Refresh(&device, &view, false);           // replays the display list
//   ui.Refresh(&device, &view, true);            // the name label
//
//   CAssignableVisualization preview(&module);   // a temporary assignment
//   preview.SetAssignmentToVisualize(list, L"Port1");
//
// Face texture counts follow each face's parameter ranges (repeat 3 per
// unit, the smaller count 1, neither above 10); a zero or non-finite range
// counts 1. Polylines go to the draw functions in runs of at most 1024 points.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "host/meshviz/Animation.h"
#include "host/meshviz/DList.h"
#include "host/plinth/AString.h"
#include "host/plinth/Geom3D.h"

class CAssignable;
class CAssignableModule;
class CEntityIDList;
class CUIAssignable;
class IDraw3DDevice;
class IFace;
class IGeometry3D;
class IView3DContext;
class VariableValues;

class CAssignableVisDataCache {
public:
  struct FaceData {
    CPos3D center;
    // (-10, -10, -10) until set: an entry made by one setter has no normal yet.
    CVec3D normal{-10, -10, -10};
    CBox3D box;
  };

  CAssignableVisDataCache() = default;
  // Copies hold their own copy of the display list.
  CAssignableVisDataCache(const CAssignableVisDataCache& other);
  CAssignableVisDataCache& operator=(const CAssignableVisDataCache& other);
  ~CAssignableVisDataCache();

  // ClearData, then a new, empty display list.
  void Initialize();
  // Releases the display list, forgets the face data and marks the cache
  // stale. Line end points stay.
  void ClearData();

  bool GetNeedRefresh() const { return m_NeedRefresh; }
  bool NeedsRefresh() const { return m_NeedRefresh; }
  void SetNeedRefresh(bool need) { m_NeedRefresh = need; }
  const CBox3D& GetAssignableBoundingBox() const { return m_Box; }
  void SetAssignableBoundingBox(const CBox3D& box) { m_Box = box; }
  const CBox3D& GetAssignmentBox() const { return m_Box; }
  vgl_DList* GetDList() const { return m_DList; }
  // Takes the list (the one held before is released).
  void SetDList(vgl_DList* list);

  long GetFirstFace() const { return m_FirstFace; }
  void SetFirstFace(long id) { m_FirstFace = id; }
  long GetFirstEdge() const { return m_FirstEdge; }
  void SetFirstEdge(long id) { m_FirstEdge = id; }
  const CPos3D& GetFirstEdgeBeginPt() const { return m_FirstEdgeBegin; }
  void SetFirstEdgeBeginPt(const CPos3D& p) { m_FirstEdgeBegin = p; }
  bool GetInEdgeMode() const { return m_InEdgeMode; }
  void SetInEdgeMode(bool on) { m_InEdgeMode = on; }
  const std::vector<long>& GetFacesAttachedToFirstEdge() const { return m_FacesOfFirstEdge; }
  void SetFacesAttachedToFirstEdge(const std::vector<long>& faces) { m_FacesOfFirstEdge = faces; }
  const CBox3D& GetFirstEdgeBoundingBox() const { return m_FirstEdgeBox; }
  void SetFirstEdgeBoundingBox(const CBox3D& box) { m_FirstEdgeBox = box; }

  // A face without data reads as centre (0, 0, 0), normal (0, 0, 1), empty box.
  CPos3D GetFaceCenter(long face) const;
  CVec3D GetFaceNormal(long face) const;
  CBox3D GetFaceBoundingBox(long face) const;
  void SetFaceCenter(long face, const CPos3D& center) { m_Faces[face].center = center; }
  void SetFaceNormal(long face, const CVec3D& normal) { m_Faces[face].normal = normal; }
  void SetFaceBoundingBox(long face, const CBox3D& box) { m_Faces[face].box = box; }
  bool HasFaceData(long face) const { return m_Faces.count(face) != 0; }

  // End points of the lines a product type draws, under "id:index:flag".
  void SetLineEndpoint(const CPos3D& p, long id, int index, bool flag);
  // The stored point, or (0, 0, 0).
  CPos3D GetLineEndpoint(long id, int index, bool flag) const;
  const std::map<AString, CPos3D>& GetLineEndpoints() const { return m_LineEndpoints; }
  static AString FormatLineEndpointName(long id, int index, bool flag);
  // Splits a key at ":"; false unless it has exactly three parts. The flag is
  // true exactly when the third part is 1.
  static bool UnFormatLineEndpointName(const AString& key, long& id, int& index, bool& flag);

private:
  CBox3D m_Box;
  std::map<long, FaceData> m_Faces;
  std::map<AString, CPos3D> m_LineEndpoints;
  vgl_DList* m_DList = nullptr;
  bool m_NeedRefresh = true;
  long m_FirstFace = -1;
  long m_FirstEdge = -1;
  CPos3D m_FirstEdgeBegin;
  bool m_InEdgeMode = false;
  std::vector<long> m_FacesOfFirstEdge;
  CBox3D m_FirstEdgeBox;
};

class CAssignableVisualization {
public:
  static const float k_red[3];
  static const float k_green[3];
  static const float k_blue[3];
  static const float k_white[3];
  static const float k_grey[3];
  static const float k_black[3];
  static float mTextColor[3];
  static float mLineColor[3];
  static float mFaceColor[3];
  static void SetTextColor(const float* rgb);
  static void SetLineColor(const float* rgb);
  static void SetFaceColor(const float* rgb);

  CAssignableVisualization();
  // `module` may be null; it is not owned.
  explicit CAssignableVisualization(CAssignableModule* module);
  CAssignableVisualization(const CAssignableVisualization&) = delete;
  CAssignableVisualization& operator=(const CAssignableVisualization&) = delete;
  // Takes the temporary assignment out of the 3-D editor and frees it.
  virtual ~CAssignableVisualization();

  CAssignableModule* GetModule() const { return m_Module; }
  // Shows `list` under `name` (made on first use; later calls replace the
  // list and name) and redraws it. The object is drawn by the editor but not
  // registered with the module.
  void SetAssignmentToVisualize(const CEntityIDList& list, const AString& name);
  const CUIAssignable* GetUIAssignable() const { return m_UI.get(); }

  // ---- drawing helpers
  static void SetColor(IDraw3DDevice* device, const float* rgb);
  // Records the faces as textured triangles into `list`.
  static void DrawFacesWithTexture(int texture, double repeat, const float* rgb, const std::vector<std::int32_t>& faces,
                                   vgl_DList* list, IGeometry3D* geometry, const VariableValues* values);
  // Records the edges as polylines of `width` into `list`.
  static void DrawEdges(const std::vector<std::int32_t>& edges, const float* rgb, double width, vgl_DList* list,
                        IGeometry3D* geometry, const VariableValues* values);
  static void DrawName3D(IDraw3DDevice* device, const CAssignableVisDataCache& cache, const AString& name,
                         bool colorFlag, bool always);
  static void DrawNormal3D(IDraw3DDevice* device, const CAssignableVisDataCache& cache, long face, bool selected);
  // An arrow from `start` (to `end`, or `length` size measures along it when
  // `length` > 0) with its label beside it; arrow mode -1 points it back at
  // `start`. A line of zero length draws nothing.
  static void DrawLabeledLine(IDraw3DDevice* device, const CAssignableVisDataCache& cache, long face,
                              const CPos3D& start, const CPos3D& end, const AString& label, bool selected,
                              double length, int arrowMode);
  static bool IsCorner(double u, double v);
  static double GetAverageSideOfBoundingBox(const CPos3D& min, const CPos3D& max);

  // The texture repeat counts of a face from its parameter ranges: each range
  // times `repeat`, scaled so that the smaller is at least 1 and the larger at
  // most 10, then each clamped to [1, 10].
  static void GetTextureCounts(double uRange, double vRange, double repeat, double& cu, double& cv);
  // The parameters of a triangle on `face` ready for texturing: corner
  // vertices are moved a little towards the next one, and a vertex across a
  // periodic seam from the first gets its parameter moved by one period
  // (0.95 and 0.05 give 0.95 and 1.05).
  static void PrepareTriangleParams(const IFace& face, std::array<CPos3D, 3>& points,
                                    std::array<std::array<double, 2>, 3>& uv);
  // The points as polylines of at most 1024 points: full runs first, then
  // the rest.
  static void DrawPolylineRuns(vgl_DrawFun& draw, const std::vector<CPos3D>& points);

private:
  CAssignableModule* m_Module = nullptr;
  std::unique_ptr<CAssignable> m_Assignable;
  std::unique_ptr<CUIAssignable> m_UI;
};

// One frame of an animated view: its own cache, built for the frame's
// variable values when the frame is made.
class CAssignableFrame : public IFrame3D {
public:
  CAssignableFrame(CUIAssignable* ui, const VariableValues& values);
  ~CAssignableFrame() override;
  CAssignableFrame(const CAssignableFrame&) = delete;
  CAssignableFrame& operator=(const CAssignableFrame&) = delete;
  // Draws the frame's cache through the UI object, moved by the UI object's
  // transform in the view.
  bool RefreshFrame(IDraw3DDevice* device, IView3DContext* view, bool annotationPass) override;
  // Clears the cache (its display list is released).
  void Delete() override;
  const CAssignableVisDataCache& GetVisCache() const { return m_Cache; }

private:
  CAssignableVisDataCache m_Cache;
  CUIAssignable* m_UI;
  std::unique_ptr<VariableValues> m_Values;
};
