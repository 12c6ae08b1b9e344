// The EM interfaces of a design: IEMDesign (id 6), IGeometry3DEMDesign (id
// 52002) and IFieldsPostEMDesign (id 52003), answered by EMDesignBase through
// GetInterface. Operations whose defaults live here are the ones a product
// may leave alone; the pure ones each product supplies.
#pragma once

#include <map>
#include <memory>

#include "host/appframe/DesignBase.h"
#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/kernel/GeometryManager.h"
#include "host/plinth/Geom3D.h"
#include "host/plinth/Value.h"
#include "host/viewkit/QuorraCommandError.h"

class CGeometry3DCopyContext;
class CGeometry3DPasteContext;
class CGeometryIDChangeContext;
class I3DModeler;
class IDesignMgr;
class IFieldEngineManager;
class IGeometryManager;
class IGeometry3DViewContext;
class IGeometryManagerOwner;
class IInterfaceQueriable;
class IMeshSetupManager;
class IObjectTransformationContext;
class IQuorraCommand;
class LongFileName;
class QuorraCommand;
class ScriptArgInfo;
class Value;

inline constexpr int k_IEMDesignID = 6;
inline constexpr int k_IGeometry3DEMDesignID = 52002;
inline constexpr int k_IFieldsPostEMDesignID = 52003;
// The engine manager's interface id of its field engine manager.
inline constexpr int k_IFieldEngineManagerID = 32;

// The fields post-processing object of a design.
class IFieldsPostProcessor {
public:
  virtual ~IFieldsPostProcessor() = default;
  // Passes a request on to the post-processor.
  virtual void ForwardRequest(int request, long id, const AString& text) = 0;
  // The object that takes part in centralised report updates (not owned),
  // or null; the design asks it for its ICentralizedUpdateClient.
  virtual IInterfaceQueriable* GetCentralizedUpdateObject() const { return nullptr; }
};

class IEMDesign : public virtual IDesign {
public:
  virtual IGeometryManagerOwner* GetGeometryManagerOwner() = 0;
  // The modeler's model for the instance's variable values.
  virtual const IGeometryManagerInstance* GetGeometryManagerInstance(IDesignInstance* instance) = 0;
  virtual IFieldEngineManager* GetFieldEngineManager() = 0;
  virtual I3DModeler* GetModeler() const = 0;
  virtual void GetDefaultFrequencyForRefinement(Value& freq) = 0;
  virtual void OnCopyParts(CGeometry3DCopyContext* context, io::CBlock& block, QuorraCommand* cmd) {}
  virtual void OnPasteParts(CGeometry3DPasteContext* context, const io::CBlock& block, QuorraCommand* cmd) {}
  virtual void OnGeometryIDsChanged(CGeometryIDChangeContext* context, QuorraCommand* cmd) = 0;
  virtual void GetExtraArgumentForDuplicate(ScriptArgInfo& out) const = 0;
  virtual bool Group2DParts() const { return false; }
  virtual bool DoesCommandAffect2DPartGroups(IQuorraCommand* cmd) const { return false; }
  virtual void Get2DPartGroups(std::multimap<AString, long>& groups) const {}
  virtual bool IsVolumeIntersectionConsideredValid(long& result, long body1, long body2) const = 0;
  virtual bool IsSkinDepthMeshOperationAllowed() const { return true; }
  virtual bool DoesNameChangeAffectMeshAndSolution() const { return false; }
  virtual const IMeshSetupManager* GetMeshSetupManager() const = 0;
  // The design's fields post-processing object, or null.
  virtual IFieldsPostProcessor* GetFieldsPostProcessor() const = 0;
  // Passes a request to the fields post-processor when there is one.
  virtual void ForwardToFieldsPostProcessor(int request, long id, const AString& text);
};

class IGeometry3DEMDesign {
public:
  virtual ~IGeometry3DEMDesign() = default;
  // Whether the design has transformed objects (asked before drawing them).
  virtual bool HasTransformedObjects() const { return false; }
  virtual bool GetObjectTransformation(CTransf3D& out, long objectID, const IObjectTransformationContext* ctx) const {
    return false;
  }
  virtual AString GetTransformationTypeName() const { return AString(L"Unknown"); }
  // Adds the variables that animate the object's transform in the view
  // (name -> current value). None by default.
  virtual bool GetObjectTransformAnimationVariables(std::map<AString, Value>& out, long objectID,
                                                    const IGeometry3DViewContext* view) const {
    return false;
  }
  virtual bool IsObjectTransformed(long objectID) const { return false; }
  // The kernel version to assume for projects older than kernel 14.
  virtual int GetAcisVersionOfPreAcis14LegacyProjects() const;
  virtual bool ExportGDSII(IGeometryManager* geometry, IDesignMgr* designs, const LongFileName& file);
  virtual void OnVisualizationSettingsChange() {}
};

class IFieldsPostEMDesign {
public:
  virtual ~IFieldsPostEMDesign() = default;
  virtual bool HasFieldsPostData() const { return false; }
  virtual bool IsFieldQuantityAvailable(const AString& quantity) const { return false; }
};
