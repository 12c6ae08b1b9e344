// The modeller's copy, paste and duplicate of parts, with the design modules
// that carry data on parts (boundaries) taking part through
// IPartsClipboardClient.
//
//   CPartsClipboard clipboard(geometryManager);
//   clipboard.AddClient(&boundaryModule);
//   clipboard.Copy({boxID});                                   // boundaries on the box too
//   project.ExecuteCommand(std::make_unique<CPastePartsCommand>(&project, ei, clipboard, true));
//   project.Undo();                                            // parts and boundaries go
//
// A paste makes a new part of every copied part (new IDs for the body and
// all its entities; the part's name made unique) through the kernel, inside
// the command, so that one undo takes the parts and the clients' data back.
// Copies of parts that no longer exist are skipped. The clipboard block
// holds the copied part IDs ("Parts") and each client's sub-block; a client
// reads what it can of a damaged block.
#pragma once

#include <memory>
#include <vector>

#include "geometry3dutils/Geometry3DContexts.h"
#include "host/plinth/Block.h"
#include "host/viewkit/QuorraCommand.h"

class IGeometryManager;

class CPartsClipboard {
public:
  explicit CPartsClipboard(IGeometryManager* manager) : m_Manager(manager) {}
  CPartsClipboard(const CPartsClipboard&) = delete;
  CPartsClipboard& operator=(const CPartsClipboard&) = delete;

  // Clients are not owned; each writes its own sub-block "Client<n>".
  void AddClient(IPartsClipboardClient* client) { m_Clients.push_back(client); }
  const std::vector<IPartsClipboardClient*>& GetClients() const { return m_Clients; }
  IGeometryManager* GetGeometryManager() const { return m_Manager; }

  // Replaces the clipboard by the parts and what the clients copy with them.
  void Copy(const std::vector<long>& partIDs, QuorraCommand* cmd = nullptr);
  bool IsEmpty() const { return m_PartIDs.empty(); }
  const std::vector<long>& GetPartIDs() const { return m_PartIDs; }
  // The block of client `index` (tests may damage it).
  io::CBlock* GetClientBlock(size_t index);
  const CGeometry3DCopyContext& GetCopyContext() const { return m_CopyContext; }

  // Copies every part through the kernel with new IDs, filling `map` old to
  // new; answers the new part IDs (a part that is gone is skipped).
  static std::vector<long> CopyPartsInKernel(IGeometryManager* manager, const std::vector<long>& partIDs,
                                             CGeometry3DIDMap& map);

private:
  IGeometryManager* m_Manager;
  std::vector<IPartsClipboardClient*> m_Clients;
  std::vector<long> m_PartIDs;
  std::vector<io::CBlock> m_ClientBlocks;
  CGeometry3DCopyContext m_CopyContext;
};

class CPastePartsCommand : public QuorraCommand {
public:
  CPastePartsCommand(IProject* project, IDesignEditorInstance* editorInstance, CPartsClipboard& clipboard,
                     bool pasteData);
  bool DoIt() override;
  AString GetUndoString() const override { return L"Paste"; }
  AString GetScriptCommand() const override { return L"Paste"; }
  const std::vector<long>& GetNewPartIDs() const { return m_NewParts; }

private:
  CPartsClipboard& m_Clipboard;
  bool m_PasteData;
  std::vector<long> m_NewParts;
};

class CDuplicatePartsCommand : public QuorraCommand {
public:
  // `count` duplicates of the parts.
  CDuplicatePartsCommand(IProject* project, IDesignEditorInstance* editorInstance, CPartsClipboard& clipboard,
                         std::vector<long> partIDs, int count, bool pasteData);
  bool DoIt() override;
  AString GetUndoString() const override { return L"Duplicate"; }
  AString GetScriptCommand() const override { return L"DuplicateParts"; }
  const std::vector<long>& GetNewPartIDs() const { return m_NewParts; }

private:
  CPartsClipboard& m_Clipboard;
  std::vector<long> m_PartIDs;
  int m_Count;
  bool m_PasteData;
  std::vector<long> m_NewParts;
};
