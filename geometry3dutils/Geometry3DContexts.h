// The contexts of the modeller's copy, paste and duplicate of parts, as the
// design's modules receive them (boundaries travel with their parts).
//
//   CGeometry3DCopyContext copy;
//   copy.m_PartIDs = {box, sheet};
//   module.OnCopyParts(&copy, clipboardBlock, cmd);     // fills the three lists
//
//   CGeometry3DPasteContext paste(/*keepUnmappedIDs=*/false);
//   paste.AddKernelIDMap(kernelMap);                      // old -> new entities
//   module.OnPasteParts(&paste, clipboardBlock, cmd, true);
//
//   CGeometry3DDuplicateContext dup;                      // one map per copy made
//   dup.m_SourcePartIDs = {box};
//   dup.m_Maps = {&map1, &map2, &map3};
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "geometry3dutils/Geometry3DIDMap.h"
#include "host/plinth/AString.h"

class IDatasetServer;

class CGeometry3DCopyContext {
public:
  // The parts being copied.
  std::vector<long> m_PartIDs;
  // Filled by the modules: design variables, material names and datasets
  // that what they copied refers to (each list may repeat a name).
  std::vector<AString> m_Variables;
  std::vector<AString> m_Materials;
  std::map<const IDatasetServer*, std::set<long>> m_Datasets;
};

// Old to new entities of one paste, and the names the paste gave.
class CGeometry3DPasteContext : public CGeometry3DIDMap {
public:
  explicit CGeometry3DPasteContext(bool keepUnmappedIDs) : CGeometry3DIDMap(keepUnmappedIDs) {}
  std::vector<AString> m_Names;
};

class CGeometry3DDuplicateContext {
public:
  std::vector<long> m_SourcePartIDs;
  // One map per duplicate made, in order (not owned).
  std::vector<const IGeometry3DIDMap*> m_Maps;
};

namespace io {
class CBlock;
}
class QuorraCommand;

// A design module that carries data with the parts the modeller copies,
// pastes and duplicates (the boundary module: the boundaries on them).
class IPartsClipboardClient {
public:
  virtual ~IPartsClipboardClient() = default;
  virtual void OnCopyParts(CGeometry3DCopyContext* context, io::CBlock& block, QuorraCommand* cmd) = 0;
  // `pasteData`: whether the module's data is pasted (its hooks run anyway).
  virtual void OnPasteParts(CGeometry3DPasteContext* context, const io::CBlock& block, QuorraCommand* cmd,
                            bool pasteData) = 0;
  virtual void OnDuplicateParts(CGeometry3DDuplicateContext* context, QuorraCommand* cmd, bool pasteData) = 0;
};

// The renumbering of entities after a geometry change (unmapped IDs stay).
class CGeometryIDChangeContext : public CGeometry3DIDMap {
public:
  CGeometryIDChangeContext() : CGeometry3DIDMap(true) {}
};
