// Stored and script forms of the store, its boundaries and their data.
#include <cstdint>

#include "host/kernel/GeometryManager.h"
#include "host/plinth/QuorraMessage.h"
#include "kessel/boundary/BoundaryMgr.h"

namespace {
const wchar_t* const kGlobalBoundData = L"GlobalBoundData";
const wchar_t* const kBoundaries = L"Boundaries";
const wchar_t* const kProductSpecificData = L"ProductSpecificData";
}  // namespace

// ---- the store ------------------------------------------------------------

io::ReadError CBoundaryMgr::DoDataExchange(io::CBlock& block, bool reading) {
  if (!reading) {
    if (m_GlobalData) {
      io::CBlock global(kGlobalBoundData);
      if (m_GlobalData->Write(global)) block << std::move(global);
    }
    io::CBlock boundaries(kBoundaries);
    WriteNextUniqueID(boundaries);
    WriteBoundaries(boundaries);
    block << std::move(boundaries);
    io::CBlock product(kProductSpecificData);
    if (ExchangeProductSpecificData(product, false) == io::k_Read) block << std::move(product);
    return io::k_Read;
  }

  RecordError(io::k_Read);
  io::CReadError result;
  if (const io::CBlock* global = block.FindBlock(kGlobalBoundData); global && m_GlobalData) {
    // A damaged global block is damaged input like any other: it counts.
    io::ReadError r = m_GlobalData->Read(*global);
    if (r < 0) result += r;
  }
  const io::CBlock* boundaries = block.FindBlock(kBoundaries);
  if (!boundaries) return io::k_Missing;
  io::ReadError next = ResetNextUniqueID(*boundaries);
  if (next < 0) result += next;
  result += ReadBoundaries(*boundaries);
  // The product's answer joins the boundaries' (it must not hide a failed read).
  if (io::CBlock* product = block.FindBlockForEdit(kProductSpecificData))
    result += ExchangeProductSpecificData(*product, true);
  return result;
}

void CBoundaryMgr::WriteBoundaries(io::CBlock& block) const {
  block.Reserve(block.size() + m_Boundaries.size());
  for (CBoundary* b : m_Boundaries) {
    // The project form, whatever a caller left the boundary in.
    b->SetIsInScripting(false);
    io::CBlock sub(b->GetName());
    if (b->Write(sub)) block << std::move(sub);
  }
}

io::ReadError CBoundaryMgr::ReadBoundaries(const io::CBlock& block) {
  io::CReadError result;
  for (const auto& item : block) {
    const io::CBlock* sub = item->AsBlock();
    if (!sub) continue;  // the next unique ID and other values
    AString typeName;
    const io::CBlock_named_value* typeItem = sub->FindNamedValue(L"BoundType");
    if (!typeItem || !typeItem->GetValue().GetString(typeName)) {
      result += io::k_Missing;
      continue;
    }
    CBoundary* boundary = CreateBoundary(GetTypeFromName(typeName), nullptr, AString());
    if (!boundary) {
      result += 1;
      continue;
    }
    boundary->SetName(sub->GetName());
    boundary->SetIsInScripting(false);
    io::ReadError r = boundary->Read(*sub);
    if (r < 0) {
      delete boundary;
      result += r;
      return result;
    }
    if (r > 0) result += r;
    // Stored IDs are not trusted blindly: a duplicate gets a new one, and no
    // stored ID is ever handed out again.
    if (std::int32_t id = boundary->GetID(); id != id::invalidID) {
      if (FindBoundary(id)) {
        boundary->SetID(id::invalidID);
        result += 1;
      } else {
        NoteUsedID(id);
      }
    }
    // A boundary that needs an ID when the ID space is used up (a damaged
    // next ID near the 32-bit limit) cannot be kept: the read is refused
    // rather than leave a boundary without a valid ID.
    if (boundary->GetID() == id::invalidID && PeekNextUniqueID() >= INT32_MAX) {
      delete boundary;
      result += io::k_BadValue;
      return result;
    }
    // Names are unique without regard to case, as the store looks them up:
    // a second "a" beside "A" gets a name of its own, as a duplicate ID does.
    if (FindBoundaryByName(boundary->GetName())) {
      AssignUniqueName(boundary, boundary->GetName());
      result += 1;
    }
    AddBoundary(boundary, nullptr);
    UpdateSameTypeBoundaries(boundary, nullptr);
  }
  return result;
}

// ---- one boundary -----------------------------------------------------------

io::ReadError CBoundary::DoDataExchange(io::CBlock& block, bool reading) {
  RecordError(io::k_Read);
  io::CReadError own;
  const bool scripting = IsInScripting();
  CBoundaryMgr* store = GetBoundaryMgr();
  const IGeometryManager* mgr = store ? store->GetGeometryManager() : nullptr;
  if (!scripting) {
    // 32 bits, as IDs are: a larger number is damage, not an ID to truncate.
    std::int32_t id = GetID();
    io::ReadError r = io::DoDataExchange(block, reading, L"ID", id);
    own += r;
    if (reading && r == io::k_Read) SetID(id);
    if (!reading) {
      AString typeName = m_Data ? m_Data->GetSolverTypeName() : AString();
      own += io::DoDataExchange(block, false, L"BoundType", typeName);
    }
    if (static_cast<io::ReadError>(own) < 0) {
      RecordError(own);
      return own;
    }
  }

  io::ReadError assignment = io::k_Read;
  if (!scripting || m_ExchangeAssignmentWhenScripting) {
    if (!reading) {
      GetEntityIDList().WriteToBlock(block, scripting, mgr);
    } else {
      auto list = std::make_unique<CEntityIDList>();
      bool invalid = list->ReadFromBlock(block, scripting, mgr);
      if (scripting && invalid) {
        // A script naming bodies that do not exist changes nothing.
        PostBoundaryMessage(QuorraMessage::k_Error, 30000, 102, 30002, true);
      } else {
        SetAssignment(list.release());
        if (invalid) assignment = 1;
      }
    }
  }
  RecordError(assignment);
  if (scripting && !m_ExchangeDataWhenScripting) return assignment;
  if (!m_Data) return assignment;

  m_Data->SetIsInScripting(scripting);
  io::ReadError data = m_Data->DoDataExchange(block, reading);
  // Never leave the data in script form: the next save would write it so.
  m_Data->SetIsInScripting(false);
  if (reading && data < 0) {
    RecordError(data);
    return data;
  }
  return assignment;
}

// ---- the base data ---------------------------------------------------------------

io::ReadError CBoundData::DoDataExchange(io::CBlock& block, bool reading) {
  if (!IsInScripting()) {
    std::int32_t parent = m_ParentBndID;
    io::ReadError r = io::DoDataExchange(block, reading, L"ParentBndID", parent);
    if (!reading) return io::k_Read;
    if (r == io::k_Read) m_ParentBndID = parent;
    io::CReadError kept(GetLastReadError());
    kept += r;
    RecordError(kept);
    return kept;
  }
  if (reading) {
    AString parentName;
    io::DoDataExchange(block, true, L"ParentBndID", parentName);
    if (!parentName.empty() && m_Store)
      if (CBoundary* parent = m_Store->FindBoundaryByName(parentName)) m_ParentBndID = parent->GetID();
    return GetLastReadError();
  }
  if (m_ParentBndID != id::invalidID && m_Store)
    if (CBoundary* parent = m_Store->FindBoundary(m_ParentBndID)) {
      AString name = parent->GetName();
      io::DoDataExchange(block, false, L"ParentBndID", name);
    }
  return io::k_Read;
}
