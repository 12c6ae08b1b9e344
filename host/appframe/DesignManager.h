// The design manager of a project: it owns the project's designs and its
// project variables, writes and reads them with the project file, and copies
// and pastes whole designs.
//
//   IDesignMgr* dm = project.GetDesignMgr();
//   DesignBase* d = dm->AddDesign(factory.CreateDesign(&project, L"Design1"));
//   AString clip = dm->CopyDesign(*d);              // packed block text
//   DesignBase* pasted = dm->PasteDesign(clip);     // "Design2": the name was taken
//
// Designs are created by their product's factory (FactoryBase.h), found on
// the desktop by the product name stored with each design.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "host/appframe/DataExchangeContext.h"
#include "host/appframe/VariableList.h"
#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/BlockLines.h"
#include "host/plinth/ItemsNotTaken.h"

class DesignBase;
class IDesignInstance;
class IDesktop;
class IProject;

class IDesignMgr {
public:
  virtual ~IDesignMgr() = default;
  virtual IProject* GetIProject() const = 0;
  virtual IDesktop* GetIDesktop() const = 0;
  // The project variables ("$w").
  virtual CVariableList& GetProjectVariables() = 0;
  virtual const CVariableList& GetProjectVariables() const = 0;
  virtual void GetDesigns(std::vector<DesignBase*>& out) const = 0;
  // The design of that name (exact), or null.
  virtual DesignBase* FindDesign(const AString& name) const = 0;
  // Takes the design; null (and the design destroyed) for null, an empty
  // name or a name already taken.
  virtual DesignBase* AddDesign(std::unique_ptr<DesignBase> design) = 0;
  // Hands the design back to the caller; null when it is not here.
  virtual std::unique_ptr<DesignBase> RemoveDesign(DesignBase* design) = 0;
  // `base` when no design has it, else base + the smallest free index.
  virtual AString GetUniqueDesignName(const AString& base) const = 0;
  // Inserts a new design of the type (its GetDesignTypeName), made by the
  // first registered factory that makes that type, under a unique name with
  // one instance of that name; the new instance, or null when no factory
  // makes the type. The base inserts nothing.
  virtual IDesignInstance* InsertDesign(const AString& typeName) { return nullptr; }
  // Writes the design of one instance (as the instance stands) into `block`
  // as a design block; `asCopy` writes it as a clipboard copy. False when the
  // instance's design is not this manager's or does not write.
  virtual bool WriteDesignInstance(const IDesignInstance* instance, io::CBlock& block, bool asCopy) const {
    return false;
  }
};

class CDesignManager : public IDesignMgr {
public:
  // `desktop` null: the global one.
  explicit CDesignManager(IProject* project, IDesktop* desktop = nullptr);
  ~CDesignManager() override;
  CDesignManager(const CDesignManager&) = delete;
  CDesignManager& operator=(const CDesignManager&) = delete;

  IProject* GetIProject() const override { return m_Project; }
  IDesktop* GetIDesktop() const override;
  CVariableList& GetProjectVariables() override { return m_ProjectVars; }
  const CVariableList& GetProjectVariables() const override { return m_ProjectVars; }
  void GetDesigns(std::vector<DesignBase*>& out) const override;
  size_t GetNumDesigns() const { return m_Designs.size(); }
  DesignBase* FindDesign(const AString& name) const override;
  // Asks each registered factory in turn for a design and keeps the first
  // of the type; the others are dropped unused.
  IDesignInstance* InsertDesign(const AString& typeName) override;
  bool WriteDesignInstance(const IDesignInstance* instance, io::CBlock& block, bool asCopy) const override;
  DesignBase* AddDesign(std::unique_ptr<DesignBase> design) override;
  std::unique_ptr<DesignBase> RemoveDesign(DesignBase* design) override;
  AString GetUniqueDesignName(const AString& base) const override;
  // Destroys every design.
  void Clear();

  // One design as a block named "Design": "Product" (its factory's product
  // name) and what the design writes. False (with `error`) when the design
  // could not write itself.
  bool WriteDesignBlock(const DesignBase& design, io::CBlock& out, ReadMethod method, AString* error = nullptr) const;
  // A new design of the block's product, read from it (not added). Null with
  // `error` for an unknown product or a design that does not read; `result`
  // (may be null) gets the design's read result.
  std::unique_ptr<DesignBase> ReadDesignBlock(const io::CBlock& block, ReadMethod method,
                                              IDesignManagerPasteContext* pasteContext, AString* error = nullptr,
                                              io::ReadError* result = nullptr);

  // The project's part of the project file: "ProjectVariables" and "Designs".
  bool Write(io::CBlock& projectBlock, AString* error = nullptr) const;
  // Reads the project's designs into this (empty) manager: all of them or,
  // when one does not read, none (answer -1 with `error`). 1 when a design
  // read with something left out or kept something it does not read.
  // Nothing the file held is lost: a module or instance block that did not
  // read whole, a variables block with an item that does not read, and the
  // items a module, instance or the "Instances" block does not take are kept
  // by the design (KeptModuleBlocks.h); the items of a design block that the
  // design does not take (ItemsNotTaken.h: unknown names, a second "Name", a
  // second block of one module, a block where a value is read) are kept
  // here; all are written back as read. `notes` (may be null) gets one line for
  // each, naming the design, the block, its line (from `lines`, may be null)
  // and why.
  io::ReadError Read(const io::CBlock& projectBlock, AString* error = nullptr, const io::BlockLines* lines = nullptr,
                     std::vector<AString>* notes = nullptr);
  // Designs whose kept module blocks an edit replaced ("'D1' (AnalysisSetup)").
  std::vector<AString> GetEditedKeptParts() const;
  // After a save with those edits: their kept blocks are not in that file.
  void ForgetEditedKeptParts();

  // Copy and paste of whole designs through packed block text.
  AString CopyDesign(const DesignBase& design, AString* error = nullptr) const;
  // The pasted design (under a free name), added; null with `error`. What
  // the design does not take from the block (as Read: module blocks that did
  // not read whole, items not taken) is kept with it and written back by a
  // later save or copy; each is named in a warning to the project's messages
  // and on standard error, and in `notes` (may be null).
  DesignBase* PasteDesign(const AString& packed, AString* error = nullptr, std::vector<AString>* notes = nullptr);

private:
  // Notes in `said` what of the design block `read` the design `d` did not
  // take (kept module blocks and items not taken), with their lines from
  // `lines` (may be null), and keeps copies of the items in `keep`. True
  // when anything was noted.
  bool NoteWhatIsNotTaken(const DesignBase& d, const io::CBlock& read, const io::BlockLines* lines,
                          std::vector<AString>& said, CKeptItems& keep) const;

  IProject* m_Project;
  IDesktop* m_Desktop;
  CVariableList m_ProjectVars;
  std::vector<std::unique_ptr<DesignBase>> m_Designs;
  // Per design: the items of its block read that the design did not take.
  std::map<const DesignBase*, CKeptItems> m_Unknown;
};

// Names a pasted design so that it does not clash with the designs of a
// manager (the stored name when it is free).
class CDesignPasteContext : public IDesignManagerPasteContext {
public:
  explicit CDesignPasteContext(const IDesignMgr* manager) : m_Manager(manager) {}
  AString GetPastedDesignName(const AString& storedName) override;

private:
  const IDesignMgr* m_Manager;
};
