// GDSIIGeometry3DExporter: exports the conductors of a 3-D model as one
// GDSII stream file. It picks the parts to export by their body kind and
// material, cuts their bodies into horizontal slabs, groups the horizontal
// faces of the slabs into layers by elevation and turns their loops into
// polygons with holes in metres; after the user confirms the export dialog
// it writes every included layer through GDSIIExporter.
//
//   GDSIIGeometry3DExporter gds(geometry, designs, LongFileName(AString(L"board.gds")));
//   bool written = gds.Run();      // false: cancelled, or the file could not be written
//
// Which parts: a sheet body always; any other body when its material's
// property 5 is a single value of at least 1e6, or is not a single value.
//
// Layers are numbered by creation ("Layer_1" is the first elevation met) and
// kept, shown and written in ascending order of elevation; elevations within
// 1e-8 model units share a layer. Slabs and faces are walked in the order
// they were made, so the same model always gives the same file.
//
// Writing: the file is written beside its final name and moved into place
// only when every record was written, so a failure (a folder that cannot be
// written, a full disk, a coordinate GDSII cannot hold) leaves no partial file
// and an existing file as it was; the reason is shown in an error box and Run
// answers false. A path that names something other than a regular file (a
// device) is written in place and never removed or replaced.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/plinth/FileNames.h"
#include "host/plinth/Value.h"
#include "kessel/export/GDSIIExportDlg.h"
#include "kessel/export/GDSIIExporter.h"

class IGeometryManager;
class IDesignMgr;
class IBody;
class IFace;
class ILoop;
class IKernelOperations;

// The part of `body` on one side of the xy plane through the origin (side 1:
// z >= 0, side 0: z <= 0), as a new free body; null when nothing is there.
IBody* CutBodyAtPlane(IKernelOperations* modeler, const IBody* body, int planeKind, int side);

class GDSIIGeometry3DExporter {
public:
  // Collects the layers (no file is touched).
  GDSIIGeometry3DExporter(IGeometryManager* geometry, IDesignMgr* designs, const LongFileName& file);
  ~GDSIIGeometry3DExporter();
  GDSIIGeometry3DExporter(const GDSIIGeometry3DExporter&) = delete;
  GDSIIGeometry3DExporter& operator=(const GDSIIGeometry3DExporter&) = delete;

  // Shows the dialog, then writes the file. False when the user cancels
  // (nothing written) or the file could not be written (reported).
  bool Run();

  const GDSIILayerList& GetLayers() const { return m_Layers; }
  const std::string& GetLastError() const { return m_LastError; }
  // The clock of the file's dates (tests fix it).
  void SetClock(GDSIIExporter::Clock clock) { m_Clock = std::move(clock); }

  // ---- Collection steps ----
  void CollectLayers();
  bool IsExportedPart(const class IPart* part) const;
  void CollectSlabs(const IBody* body, std::vector<IBody*>& slabs);
  bool IsSlab(const IBody* body) const;
  void CutIntoSlabs(const IBody* body, std::vector<IBody*>& slabs);
  // Horizontal faces sorted by height (handles the caller releases).
  int GetHorizontalFaces(const IBody* body, std::vector<IFace*>& faces) const;
  int GetLayerFaces(const std::vector<IBody*>& slabs, std::vector<IFace*>& faces) const;
  void AddFacesToLayers(const std::vector<IFace*>& faces);
  bool GetFaceElevation(const IFace* face, double& elevation) const;
  GDSIILayer* FindOrAddLayer(double elevation, bool create);
  bool LoopToPolygon(const ILoop* loop, geom::Polygon& polygon) const;
  // A length given in the model's length unit as a value of that unit (its
  // number in SI); without a geometry the unit is the metre.
  Value ToModelUnitValue(double length) const;

private:
  bool Fail(const std::string& reason);
  bool WriteFile(std::int32_t vertexLimit, const ArcDiscretization& rules);

  IGeometryManager* m_Geometry;
  IDesignMgr* m_Designs;
  GDSIILayerList m_Layers;
  LongFileName m_File;
  std::int32_t m_VertexLimit = 200;
  ArcDiscretization m_ArcDiscretization;
  double m_Scale = 1.0;
  GDSIIExporter::Clock m_Clock = GDSIIExporter::LocalTimeNow;
  std::string m_LastError;
};
