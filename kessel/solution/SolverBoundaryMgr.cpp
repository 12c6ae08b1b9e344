#include "kessel/solution/SolverBoundaryMgr.h"

#include "host/plinth/Assert.h"

void CSolverAssignable::Assign(const CSolverAssignable& other) {
  if (&other == this) return;
  m_ID = other.m_ID;
  m_Name = other.m_Name;
  m_Edges = other.m_Edges;
  m_Faces = other.m_Faces;
  m_Bodies = other.m_Bodies;
}

void CSolverAssignable::SetEntityIDs(const std::vector<std::int32_t>& edges, const std::vector<std::int32_t>& faces,
                                     const std::vector<std::int32_t>& bodies) {
  m_Edges = edges;
  m_Faces = faces;
  m_Bodies = bodies;
}

CSolverBoundaryMgr::CSolverBoundaryMgr(int ownerValue) : QuorraIDServer(id::initialID, false, nullptr), m_OwnerValue(ownerValue) {
  m_TypeNames[-1] = L"Radiation";
  SetCharsToAllow(false, true, true, true, L"~!@#$%^&*_+-={}[]|\\;<>.?/");
  SetMaxNameLength(60);
  AllowASCIICharsOnly();
}

CSolverBoundaryMgr::~CSolverBoundaryMgr() {
  for (CSolverAssignable* b : m_Boundaries) delete b;
  m_Boundaries.clear();
  m_TypeNames.clear();
}

void CSolverBoundaryMgr::GetBoundaryNames(std::list<AString>& names) const {
  for (const CSolverAssignable* b : m_Boundaries) names.push_back(b->GetName());
}

CSolverAssignable* CSolverBoundaryMgr::CreateSolverBoundary(long typeID) {
  QUO_ASSERT_TEXT(typeID != -2, "0");
  return nullptr;
}

CSolverAssignable* CSolverBoundaryMgr::CreateBoundary(long typeID, const AString& name) {
  CSolverAssignable* b = CreateSolverBoundary(typeID);
  if (!b) return nullptr;
  b->SetManager(this);
  if (!name.empty()) SetUniqueName(b, name);
  return b;
}

CSolverAssignable* CSolverBoundaryMgr::CreateBoundary(const AString& typeName, const AString& name) {
  return CreateBoundary(GetTypeID(typeName), name);
}

void CSolverBoundaryMgr::SetUniqueName(CSolverAssignable* boundary, const AString& baseName) {
  if (!boundary) return;
  boundary->SetName(GetUniqueName(baseName, kUniqueIndexWhenTaken));
}

CSolverAssignable* CSolverBoundaryMgr::AddBoundary(CSolverAssignable* boundary) {
  if (!QUO_ASSERT_TEXT(boundary != nullptr, "theBoundary != 0")) return nullptr;
  if (boundary->GetID() == id::invalidID) boundary->SetID(FetchNextUniqueID());
  boundary->SetManager(this);
  int index = 0;
  List::iterator at = FindInsertPosition(boundary, index);
  m_Boundaries.insert(at, boundary);
  if (boundary->IsPlacedLast()) ++m_NumPlacedLast;
  return boundary;
}

CSolverBoundaryMgr::List::iterator CSolverBoundaryMgr::FindInsertPosition(const CSolverAssignable* boundary,
                                                                        int& index) {
  if (boundary && boundary->IsPlacedLast()) {
    index = static_cast<int>(m_Boundaries.size());
    return m_Boundaries.end();
  }
  // The boundaries placed last stand together at the end: step back over them.
  List::iterator at = m_Boundaries.end();
  for (size_t i = 0; i < m_NumPlacedLast && at != m_Boundaries.begin(); ++i) --at;
  index = static_cast<int>(m_Boundaries.size() - m_NumPlacedLast);
  return at;
}

long CSolverBoundaryMgr::GetTypeID(const AString& typeName) const {
  for (const auto& [id, name] : m_TypeNames)
    if (name.CompareNoCase(typeName) == 0) return id;
  return -3;
}

AString CSolverBoundaryMgr::GetTypeName(long typeID) const {
  auto it = m_TypeNames.find(typeID);
  return it == m_TypeNames.end() ? AString() : it->second;
}

CSolverAssignable* CSolverBoundaryMgr::FindBoundaryByName(const AString& name) const {
  for (CSolverAssignable* b : m_Boundaries)
    if (b->GetName() == name) return b;
  return nullptr;
}

CSolverAssignable* CSolverBoundaryMgr::FindBoundaryByID(std::int32_t id) const {
  for (CSolverAssignable* b : m_Boundaries)
    if (b->GetID() == id) return b;
  return nullptr;
}
