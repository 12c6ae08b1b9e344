/*
 * Copies parts by remembering their IDs and letting each registered client write its own block;
 * the geometry itself is not captured at that point. Paste and duplicate both go through
 * CopyPartsInKernel, which makes the new parts and fills an old-to-new ID map, and then hand that
 * map to the clients so they can carry their data over. The kernel work runs under a temporary
 * undo adapter tied to the running command.
 */
#include "kessel/model/PartsClipboard.h"

#include "geomkernel/UndoManager.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/KernelEntities.h"

namespace {

// Installs an undo adapter bound to the command on the manager for its
// lifetime, so that the kernel's changes are undone with the command.
class KernelUndoScope {
public:
  KernelUndoScope(IGeometryManager* manager, QuorraCommand* cmd) : m_Manager(manager) {
    m_Adapter.SetCommand(cmd);
    if (m_Manager) m_Previous = m_Manager->SetUndoManager(&m_Adapter);
  }
  ~KernelUndoScope() {
    // Runs before m_Adapter is destroyed, so the manager isn't left pointing at a dead adapter.
    if (m_Manager) m_Manager->SetUndoManager(m_Previous);
  }
  KernelUndoScope(const KernelUndoScope&) = delete;
  KernelUndoScope& operator=(const KernelUndoScope&) = delete;

private:
  IGeometryManager* m_Manager;
  CUndoManager m_Adapter;
  IUndoManager* m_Previous = nullptr;
};

}  // namespace

void CPartsClipboard::Copy(const std::vector<long>& partIDs, QuorraCommand* cmd) {
  m_PartIDs = partIDs;
  m_CopyContext = CGeometry3DCopyContext();
  m_CopyContext.m_PartIDs = partIDs;
  m_ClientBlocks.clear();
  for (size_t i = 0; i < m_Clients.size(); ++i) {
    io::CBlock block(AString::Formatted(L"Client%d", static_cast<int>(i)));
    m_Clients[i]->OnCopyParts(&m_CopyContext, block, cmd);
    // Pushed even if the client wrote nothing, because block i must belong to client i.
    m_ClientBlocks.push_back(std::move(block));
  }
}

io::CBlock* CPartsClipboard::GetClientBlock(size_t index) {
  // A client added after the last Copy has no block yet and gets null. The pointer holds only
  // until the next Copy, which clears the vector.
  return index < m_ClientBlocks.size() ? &m_ClientBlocks[index] : nullptr;
}

std::vector<long> CPartsClipboard::CopyPartsInKernel(IGeometryManager* manager, const std::vector<long>& partIDs,
                                                     CGeometry3DIDMap& map) {
  std::vector<long> made;
  if (!manager) return made;
  IGeomOperationsManager* ops = manager->GetOperationsManager();
  IPartCollection* parts = manager->GetPartCollection();
  for (long id : partIDs) {
    IPart* part = ops ? ops->GetPart(static_cast<std::int32_t>(id)) : nullptr;
    // Also skips every part when there is no operations manager, so ops is non-null below.
    if (!part) continue;
    AString name;
    // Takes the first free suffix: with "Box_1" present, a copy of "Box" becomes "Box_2", and a
    // copy of "Box_1" starts at "Box_1_1".
    for (int n = 1;; ++n) {
      name = AString::Formatted(L"%s_%d", part->GetName(), n);
      if (!parts || !parts->FindPartByName(name)) break;
    }
    CKernelIDMap kernelMap;
    std::int32_t newID = ops->DuplicatePart(static_cast<std::int32_t>(id), name, &kernelMap);
    // A failed duplicate leaves no entry in the map or the result, so positions in the result need
    // not match partIDs; use the map to pair them.
    if (newID == id::invalidID) continue;
    map.AddKernelIDMap(kernelMap);
    map.AddPartID(static_cast<std::int32_t>(id), newID);
    made.push_back(newID);
  }
  return made;
}

CPastePartsCommand::CPastePartsCommand(IProject* project, IDesignEditorInstance* editorInstance,
                                       CPartsClipboard& clipboard, bool pasteData)
    : QuorraCommand(project, editorInstance), m_Clipboard(clipboard), m_PasteData(pasteData) {}

bool CPastePartsCommand::DoIt() {
  if (m_Clipboard.IsEmpty()) {
    SetErrorInfo(kCmdPasteFailed, AString(L"Paste: the clipboard holds no parts."));
    return false;
  }
  CGeometry3DPasteContext context(false);
  {
    KernelUndoScope undo(m_Clipboard.GetGeometryManager(), this);
    // The paste context serves as the ID map, so it must be filled here before the clients receive
    // it.
    m_NewParts = CPartsClipboard::CopyPartsInKernel(m_Clipboard.GetGeometryManager(), m_Clipboard.GetPartIDs(), context);
  }
  if (m_NewParts.empty()) {
    SetErrorInfo(kCmdPasteFailed, AString(L"Paste: none of the copied parts exists any more."));
    return false;
  }
  for (size_t i = 0; i < m_Clipboard.GetClients().size(); ++i)
    if (io::CBlock* block = m_Clipboard.GetClientBlock(i))
      m_Clipboard.GetClients()[i]->OnPasteParts(&context, *block, this, m_PasteData);
  return true;
}

CDuplicatePartsCommand::CDuplicatePartsCommand(IProject* project, IDesignEditorInstance* editorInstance,
                                               CPartsClipboard& clipboard, std::vector<long> partIDs, int count,
                                               bool pasteData)
    : QuorraCommand(project, editorInstance),
      m_Clipboard(clipboard),
      m_PartIDs(std::move(partIDs)),
      m_Count(count),
      m_PasteData(pasteData) {}

bool CDuplicatePartsCommand::DoIt() {
  if (m_Count < 1 || m_PartIDs.empty()) return false;
  // One map per round, since a source ID gets a different new ID each time. Two parts with m_Count
  // 3 give three maps and, if nothing is skipped, six new IDs ordered round by round.
  std::vector<std::unique_ptr<CGeometry3DIDMap>> maps;
  {
    KernelUndoScope undo(m_Clipboard.GetGeometryManager(), this);
    for (int k = 0; k < m_Count; ++k) {
      auto map = std::make_unique<CGeometry3DIDMap>(false);
      std::vector<long> made = CPartsClipboard::CopyPartsInKernel(m_Clipboard.GetGeometryManager(), m_PartIDs, *map);
      m_NewParts.insert(m_NewParts.end(), made.begin(), made.end());
      maps.push_back(std::move(map));
    }
  }
  CGeometry3DDuplicateContext context;
  context.m_SourcePartIDs = m_PartIDs;
  // The context only borrows these pointers; the maps die when DoIt returns, so clients must not
  // keep them.
  for (auto& m : maps) context.m_Maps.push_back(m.get());
  for (IPartsClipboardClient* client : m_Clipboard.GetClients()) client->OnDuplicateParts(&context, this, m_PasteData);
  return true;
}
