// The design settings of an EM design: an undoable data object that the
// design keeps and that the design-settings and object-temperature commands
// replace by an edited copy.
//
//   std::unique_ptr<MUndoableObject> edited = live.Clone();
//   ... change the copy ...
//   live.UpdateCommandInfo(cmd, &live, copy);   // tells the solution module
//   cmd->AddObjectToUndo(&live);
//   live.CopySettingsFrom(copy);
//
// CDesignSettingsData holds the allow-material-override flag;
// CG3dDesignSettingsData adds the object temperatures of a 3-D design
// (CTemperatureSettings). Both predicates (SupportsMaterialOverride,
// SupportsTemperatureDependence) answer false here; a product's class that
// answers true switches on the flag's key and the temperatures.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "host/plinth/Block.h"
#include "host/plinth/UndoableObject.h"
#include "host/plinth/Value.h"

class IGeometryManager;
class IPart;
class QuorraCommand;
class CMaterialManager;

// One temperature per body, stored as ID (or, in script form, body name) and
// text. Bodies without an entry are at the default temperature "22cel".
class CTemperatureSettings : public io::CStreamio_block_object {
public:
  static const wchar_t* const kDefaultTemperature;  // "22cel"

  AString GetItemName() const override { return L"TemperatureSettings"; }
  // Reading: the flag, then (when it is set) the pairs, added to the map or
  // replacing entries; a blank text (blanks only) removes the body's entry,
  // as SetTemperature does. In script form a name that names no body is
  // skipped and reported. Answers 0 read, negative for a damaged block.
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

  // The body's temperature into `out` ("22cel" when it has none); true only
  // when it has one.
  bool GetTemperature(std::int32_t bodyID, Value& out) const;
  // A blank text is no temperature: it removes the body's own, so that what
  // is kept is what the stored form can carry.
  void SetTemperature(std::int32_t bodyID, const Value& value);
  // Every solid model part without a temperature gets "22cel".
  void FillDefaultsFromModel(const IGeometryManager* mgr);

  bool m_IncludeTemperatureDependence = false;
  std::map<std::int32_t, Value> m_Temperatures;
  const IGeometryManager* m_GeometryManager = nullptr;

  friend bool operator==(const CTemperatureSettings& a, const CTemperatureSettings& b);
};

class CDesignSettingsData : public MUndoableObject, public io::CStreamio_block_object {
public:
  CDesignSettingsData();
  ~CDesignSettingsData() override = default;

  std::unique_ptr<MUndoableObject> Clone() const override;
  // When `other` is a CDesignSettingsData, CopySettingsFrom it.
  bool AssignFrom(const MUndoableObject* other) override;
  // Copies the settings (nothing for null).
  virtual void CopySettingsFrom(const CDesignSettingsData* other);
  bool IsEqual(const CDesignSettingsData* other) const;
  virtual bool Validate() { return true; }
  virtual bool SupportsMaterialOverride() const { return false; }
  // Which of two objects to keep (3-D designs only).
  virtual bool ChooseBetweenObjects(std::int32_t& chosen, std::int32_t a, std::int32_t b) const { return false; }
  // When `live` and `edited` differ, the command's boundary record (info 3)
  // gets type bit 0, sub-type bit 0 and, when the material-override flag
  // changed, the special-change flag.
  virtual void UpdateCommandInfo(QuorraCommand* cmd, const CDesignSettingsData* live,
                                 const CDesignSettingsData* edited) const;
  // Follows a geometry command; answers true.
  virtual bool SynchronizeWithCommand(QuorraCommand* cmd) { return true; }
  // Equal settings; `changed` tells whether the material-override flag differs.
  virtual bool Compare(const CDesignSettingsData* other, bool& changed) const;

  AString GetItemName() const override { return L"Design Settings Data"; }
  AString GetBlockName() const { return GetItemName(); }
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

  bool GetAllowMaterialOverride() const { return m_AllowMaterialOverride; }
  void SetAllowMaterialOverride(bool on) { m_AllowMaterialOverride = on; }

protected:
  virtual std::unique_ptr<CDesignSettingsData> MakeEmpty() const { return std::make_unique<CDesignSettingsData>(); }

private:
  bool m_AllowMaterialOverride = false;
};

class CG3dDesignSettingsData : public CDesignSettingsData {
public:
  CG3dDesignSettingsData();
  ~CG3dDesignSettingsData() override = default;

  void CopySettingsFrom(const CDesignSettingsData* other) override;
  bool ChooseBetweenObjects(std::int32_t& chosen, std::int32_t a, std::int32_t b) const override;
  // Removes the temperatures of bodies the command's geometry record lists as
  // removed and gives new bodies "22cel" (saving this object for undo first).
  bool SynchronizeWithCommand(QuorraCommand* cmd) override;
  bool Compare(const CDesignSettingsData* other, bool& changed) const override;
  virtual bool SupportsTemperatureDependence() const { return false; }
  // Deletes the temperature settings when dependence is not supported, else
  // makes them (when missing) and gives them the geometry manager.
  virtual void UpdateTemperatureSettings();

  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

  void SetContext(const IGeometryManager* mgr, int contextNumber, const CMaterialManager* materials);
  const IGeometryManager* GetGeometryManager() const { return m_GeometryManager; }
  int GetContextNumber() const { return m_ContextNumber; }
  const CMaterialManager* GetMaterialManager() const { return m_Materials; }
  // The object's body temperature into `out`, answering whether the object's
  // material (by name in the material manager) depends on temperature. False,
  // with `out` untouched or at the default, when the object is null, there
  // are no temperature settings or material manager, the dependence flag is
  // off, or the body has no temperature of its own.
  bool GetTemperatureOfObject(const IPart* object, Value& out) const;
  CTemperatureSettings* GetTemperatureSettings() const { return m_Temperatures.get(); }

protected:
  std::unique_ptr<CDesignSettingsData> MakeEmpty() const override { return std::make_unique<CG3dDesignSettingsData>(); }

private:
  std::unique_ptr<CTemperatureSettings> m_Temperatures;
  const CMaterialManager* m_Materials = nullptr;
  const IGeometryManager* m_GeometryManager = nullptr;
  int m_ContextNumber = 0;
};
