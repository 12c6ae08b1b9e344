/*
 * Holds what the concrete parameter classes share: the model manager, the kernel version, block
 * reading and writing, axis and plane texts, and the posting of kernel messages. Reading and
 * writing enter at DoDataExchange and go on through the virtual ExchangeData, where the levels add
 * their keys, parent first. Copies go through operator=, which sets the manager and the version
 * and then lets the virtual AssignFrom copy the rest. The read path takes a CreateCopy snapshot
 * first and assigns it back when the result is negative.
 */
#include "geomkernel/OperationParameter.h"

#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Value.h"
#include "kessel/KesselInit.h"

COperationParameter::COperationParameter(IBasicGeomManager* manager)
    : m_pBasicGeomManager(manager), m_kernelVersion(manager ? manager->GetCurrentKernelVersion() : -1) {
  // Raised here and on reading, never on writing: writing one object twice
  // gives one text, and what is written reads back as it was.
  COperationParameter::EnsureValidKernelVersion();
  ReadUndoableFromStorage();
}

COperationParameter::COperationParameter(const COperationParameter& other)
    : MUndoableObject(other),
      io::CStreamio_block_object(other),
      m_pBasicGeomManager(other.m_pBasicGeomManager),
      m_kernelVersion(other.m_kernelVersion) {
  ReadUndoableFromStorage();
}

COperationParameter& COperationParameter::operator=(const COperationParameter& other) {
  if (this == &other) return *this;
  m_pBasicGeomManager = other.m_pBasicGeomManager;
  m_kernelVersion = other.m_kernelVersion;
  // The manager must be in place before this call, since AssignFrom reports two objects whose
  // managers differ. The call is virtual, so derived fields are copied even when the assignment is
  // made through a base reference.
  AssignFrom(&other);
  return *this;
}

std::unique_ptr<MUndoableObject> COperationParameter::Clone() const { return CreateCopy(); }

bool COperationParameter::AssignFrom(const MUndoableObject* other) {
  const auto* params = dynamic_cast<const COperationParameter*>(other);
  if (!QUO_ASSERT(params)) return false;
  QUO_ASSERT(m_pBasicGeomManager == params->m_pBasicGeomManager);
  m_kernelVersion = params->m_kernelVersion;
  return true;
}

int COperationParameter::EnsureValidKernelVersion() {
  if (m_kernelVersion < 1) m_kernelVersion = 1;
  return 1;
}

bool COperationParameter::IsKernelVersionCurrent() const {
  return m_pBasicGeomManager && m_pBasicGeomManager->GetCurrentKernelVersion() == m_kernelVersion;
}

bool COperationParameter::UpdateKernelVersion() {
  if (!m_pBasicGeomManager || IsKernelVersionCurrent()) return false;
  m_kernelVersion = m_pBasicGeomManager->GetCurrentKernelVersion();
  return true;
}

io::ReadError COperationParameter::DoDataExchange(io::CBlock& block, bool reading) {
  if (!reading) return ExchangeData(block, false);
  // A damaged block must not leave the object half read.
  std::unique_ptr<COperationParameter> before = CreateCopy();
  const io::ReadError result = ExchangeData(block, true);
  if (result < 0 && before) {
    // Manager and version are put back directly, because not every override of AssignFrom reaches
    // the one in this class; the coordinate system level does not. A positive result such as
    // k_Missing never gets here and keeps what was read.
    m_pBasicGeomManager = before->m_pBasicGeomManager;
    m_kernelVersion = before->m_kernelVersion;
    AssignFrom(before.get());
    RecordError(result);
  }
  return result;
}

io::ReadError COperationParameter::ExchangeData(io::CBlock& block, bool reading) {
  io::CReadError result;
  // The script form carries no version, so reading it leaves the version the object already has.
  if (!IsInScripting()) {
    int version = m_kernelVersion;
    const io::ReadError r = io::DoDataExchange(block, reading, L"KernelVersion", version, 0);
    // A project block without the key takes the manager's legacy version. Without a manager the
    // version becomes 0, which EnsureValidKernelVersion below raises to 1. The missing code is not
    // added to the result, so an absent version does not show in the answer.
    if (reading && r == io::k_Missing) {
      m_kernelVersion = m_pBasicGeomManager ? m_pBasicGeomManager->GetLegacyKernelVersion() : 0;
    } else {
      result += r;
      if (reading && r == io::k_Read) m_kernelVersion = version;
    }
  }
  if (reading) EnsureValidKernelVersion();
  RecordError(result);
  return result;
}

AString COperationParameter::AxisToText(int axis) {
  switch (axis) {
    case 0: return L"X";
    case 1: return L"Y";
    case 2: return L"Z";
    default: return AString();
  }
}

io::ReadError COperationParameter::TextToAxis(const AString& text, int& axis) const {
  static const wchar_t* const k_Axes[3] = {L"X", L"Y", L"Z"};
  for (int i = 0; i < 3; ++i)
    if (text.CompareNoCase(k_Axes[i]) == 0) {
      axis = i;
      return io::k_Read;
    }
  PostKernelError(13, GetOperationID(), {GetBlockName(), text});
  return -2;
}

AString COperationParameter::PlaneToText(int plane) {
  switch (plane) {
    case 0: return L"XY";
    case 1: return L"YZ";
    case 2: return L"ZX";
    default: return L"Dummy";
  }
}

io::ReadError COperationParameter::TextToPlane(const AString& text, int& plane) {
  static const wchar_t* const k_Planes[3] = {L"XY", L"YZ", L"ZX"};
  for (int i = 0; i < 3; ++i)
    if (text.CompareNoCase(k_Planes[i]) == 0) {
      plane = i;
      return io::k_Read;
    }
  PostKernelError(47, -1);
  return -2;
}

void COperationParameter::PostKernelError(int number, int context, const std::vector<AString>& args) {
  QuorraMessage msg(QuorraMessage::k_Error, 7, number, context, 6, AString(), AString(), false);
  for (size_t i = 0; i < args.size(); ++i) msg.AddArg(args[i], static_cast<int>(i));
  // Without an application message manager the message is dropped; callers still return their
  // failure.
  if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
}

bool COperationParameter::CheckPartID(std::int32_t partID) const {
  if (QUO_ASSERT_TEXT(partID != id::invalidID, "m_PartID != id::invalidID")) return true;
  // The kernel's message names the value of an unset number first.
  const double unset = static_cast<double>(Value(L"Error", Units::kNoUnits));
  PostKernelError(29, GetOperationID(), {AString::FromDouble(unset), AString::Formatted(L"%d", partID)});
  return false;
}
