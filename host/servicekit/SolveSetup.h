// The host's generic solve setup and the change record of setup commands.
//
// CSolveSetup is the base of every solve setup a product defines: a named,
// numbered, undoable, storable object owned by the setup module's manager.
// Products derive from it (through the library's EMSolveSetup), supply the
// one pure operation GetSetupTypeName and their own stored keys.
//
//   class CMySetup : public CAdaptiveSetup { ... };   // the product's class
//   CMySetup s;
//   s.SetName(L"Setup1");
//   if (!s.IsValid(nullptr)) for (const QuorraMessage& m : s.GetMessages()) ...
//
// Checks report through AddQuorraMessage: the message is posted to the
// desktop's message manager and kept on the setup until ClearMessages, so a
// dialog can show what the last validation found.
//
// CSolveSetupCmdInfo is what every setup command leaves under the setup
// module's information key: a QuorraCommandInfo with two byte flags (linked
// data edited; solutions reset) and optionally a second record that names the
// sweeps a sweep command changed.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/Id.h"
#include "host/plinth/NameServer.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/UndoableObject.h"
#include "host/viewkit/QuorraCommandInfo.h"

class CSolveSetup;
class CSolveSetupCmdInfo;
class VariableValues;

// The setups of a design, owned, in order, and a name server over their names.
// A setup keeps a pointer to its manager (not owned). IDs are handed out by
// the manager and never reused within one design.
//
//   CSolveSetupMgr mgr;
//   CSolveSetup* s = mgr.AddSetup(std::move(setup));   // ID and manager set
//   mgr.GetSetup(L"setup1");                            // ASCII case folded
//   for (CSolveSetup* s : mgr.GetSetups()) ...          // in order
//
// Commands that add or remove setups record their edit as a list delta on
// GetSetupList() (QuorraListDeltaState), so undo puts the same objects back.
class CSolveSetupMgr : public QuorraNameServer {
public:
  CSolveSetupMgr() { SetCharsToAllow(true, true, true, false, L"-.~!@#$%^&*+=[]{}|;<>?/"); }
  ~CSolveSetupMgr() override;
  CSolveSetupMgr(const CSolveSetupMgr&) = delete;
  CSolveSetupMgr& operator=(const CSolveSetupMgr&) = delete;

  // The setups' names, in order.
  void GetBoundaryNames(std::list<AString>& names) const override;

  // The setup of that name (ASCII case folded), or null.
  CSolveSetup* GetSetup(const AString& name) const;
  CSolveSetup* GetSetupByID(std::int32_t id) const;
  // The setups in order (owned by the manager).
  const std::vector<CSolveSetup*>& GetSetups() const { return m_Setups; }
  void GetSetupNames(std::vector<AString>& names) const;
  size_t GetNumSetups() const { return m_Setups.size(); }

  // Appends a setup (null is refused): an invalid ID is replaced by a new
  // one, and the setup's manager becomes this one. Answers the setup kept.
  CSolveSetup* AddSetup(std::unique_ptr<CSolveSetup> setup);
  // Takes a setup out (the caller owns it); null when it is not held.
  std::unique_ptr<CSolveSetup> RemoveSetup(CSolveSetup* setup);
  // Drops every setup and starts IDs again at 1.
  void Clear();

  // The list itself, for list deltas (see the header).
  std::vector<CSolveSetup*>& GetSetupList() { return m_Setups; }
  // A new ID; IDs stay above every ID held or read.
  std::int32_t GetNewID() { return m_NextID++; }
  std::int32_t GetNextID() const { return m_NextID; }
  void SetNextID(std::int32_t next) { m_NextID = next; }
  // Gives `setup` an ID and this manager, without adding it.
  void PrepareSetup(CSolveSetup* setup);

private:
  std::vector<CSolveSetup*> m_Setups;
  std::int32_t m_NextID = 1;
};

class CSolveSetup : public MUndoableObject, public virtual io::CStreamio_block_object {
public:
  CSolveSetup() = default;
  ~CSolveSetup() override = default;

  // Undo: a snapshot is a Clone() (supplied by the concrete class); putting it
  // back is Assign, which also restores the ID.
  bool AssignFrom(const MUndoableObject* other) override { return Assign(other); }

  // Copies the whole state of another setup of the same class, ID included.
  // False (nothing changed) for null or a source that is no CSolveSetup.
  virtual bool Assign(const MUndoableObject* other);
  // Records in `info` what differs between this setup and `other` (another
  // state of the same setup). The base compares nothing: its name and ID do not
  // change solutions.
  virtual void SetupHasChanged(CSolveSetup* other, CSolveSetupCmdInfo* info) {}
  virtual void SetID(std::int32_t id) { m_ID = id; }
  virtual void SetManager(CSolveSetupMgr* manager) { m_Manager = manager; }
  // The product's name of the setup's kind ("Adaptive", "Transient", ...).
  virtual AString GetSetupTypeName() const = 0;
  // Puts the product's defaults into a new setup. The base has none.
  virtual void SetDefaults() {}
  // The host's checks: the name must not be empty (message 5/10019). Derived
  // setups call this and add their own.
  virtual bool IsValid(const VariableValues* values);
  // Brings derived data up to date after an edit; the base has none.
  virtual void Update() {}
  // Takes the settings of another setup: the base copies the name and the
  // manager, not the ID (a copy keeps its own). False for a source that is no
  // CSolveSetup (nothing changed).
  virtual bool CopyFrom(const MUndoableObject* source);

  const AString& GetName() const { return m_Name; }
  void SetName(const AString& name) { m_Name = name; }
  std::int32_t GetID() const { return m_ID; }
  CSolveSetupMgr* GetManager() const { return m_Manager; }

  // The setup's block is named by the setup.
  AString GetItemName() const override { return m_Name; }

  // The items of the setup's stored block that it did not read: keys and
  // blocks a newer version wrote, a key given again. The setup module keeps
  // them as they were read and writes them back after the setup's own keys,
  // so a save loses nothing the file held. Copies (Clone) carry them; an
  // edit (CopyFrom, Assign) leaves the setup's own.
  const io::CBlock& GetItemsNotRead() const { return m_ItemsNotRead; }
  void SetItemsNotRead(io::CBlock items) { m_ItemsNotRead = std::move(items); }
  // What the setup's last read kept without reading inside the blocks of
  // its own block (its sweeps), one line each that names the block
  // ("sweep 'Sweep1': 'Key' is not known ..."); empty when nothing.
  const std::vector<AString>& GetInnerItemsNotReadNotes() const { return m_InnerNotes; }
  // What the setup's last read found damaged, where it can say more than
  // that its block is ("Its sweep 'Sweep1' could not be read."); empty
  // otherwise.
  const AString& GetReadProblem() const { return m_ReadProblem; }

  // Posts a catalogue message (category 6, the setup's name as its context
  // text) with the given arguments at positions 0, 1, ... to the desktop's
  // message manager, and keeps it on the setup.
  void AddQuorraMessage(int severity, int library, int number, int helpId,
                        const std::vector<AString>& arguments = {});
  const std::vector<QuorraMessage>& GetMessages() const { return m_Messages; }
  void ClearMessages() { m_Messages.clear(); }

protected:
  CSolveSetup(const CSolveSetup&) = default;
  CSolveSetup& operator=(const CSolveSetup&) = default;
  // A setup that reads blocks of its own (sweeps) says here what it kept of
  // them without reading, at each read (an empty list: nothing).
  void SetInnerItemsNotReadNotes(std::vector<AString> notes) { m_InnerNotes = std::move(notes); }
  void SetReadProblem(const AString& problem) { m_ReadProblem = problem; }

private:
  AString m_Name;
  std::int32_t m_ID = id::invalidID;
  CSolveSetupMgr* m_Manager = nullptr;
  std::vector<QuorraMessage> m_Messages;
  io::CBlock m_ItemsNotRead;
  std::vector<AString> m_InnerNotes;
  AString m_ReadProblem;
};

// The change record of solve-setup commands.
class CSolveSetupCmdInfo : public QuorraCommandInfo {
public:
  CSolveSetupCmdInfo() = default;
  CSolveSetupCmdInfo(int infoType, int infoSubType) : QuorraCommandInfo(infoType, infoSubType) {}
  ~CSolveSetupCmdInfo() override = default;

  // First flag: the data link of a linkable setup was edited (the solution
  // side then tells the product its sources changed).
  std::uint8_t mLinkedDataFlag = 0;
  // Second flag: the setup's solutions were reset (restart from time zero,
  // revert to the initial temperature), so they are invalid.
  std::uint8_t mResetFlag = 0;

  // The record that names the sweeps a sweep command changed (owned); null
  // when the command changed no sweep.
  void SetCommandInfoForSweeps(std::unique_ptr<QuorraCommandInfo> info) { m_SweepInfo = std::move(info); }
  const QuorraCommandInfo* GetCommandInfoForSweeps() const { return m_SweepInfo.get(); }

  // Also ORs the two flags and merges the sweep records.
  void MergeInfo(const QuorraCommandInfo& other) override;
  std::unique_ptr<QuorraCommandInfo> CloneInfo() const override;

protected:
  CSolveSetupCmdInfo(const CSolveSetupCmdInfo& o);
  CSolveSetupCmdInfo& operator=(const CSolveSetupCmdInfo&) = delete;

private:
  std::unique_ptr<QuorraCommandInfo> m_SweepInfo;
};
