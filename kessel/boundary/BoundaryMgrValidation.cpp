// Validation of the store: global data, every boundary, overlapping
// assignments and the new order of a reprioritisation.
#include <algorithm>
#include <cmath>
#include <utility>

#include "host/kernel/GeometryManager.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/viewkit/ProgressMonitor.h"
#include "kessel/KesselInit.h"
#include "kessel/boundary/BoundaryMgr.h"
#include "kessel/model/GeomHelper.h"

namespace {

constexpr double kBoxTolerance = 1e-6;   // [model units]
constexpr double kFaceTolerance = 1e-6;  // [model units]

void Post(QuorraMessage& msg) {
  if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
}

// The boxes of the bodies an assignment belongs to (bodies the manager finds
// and that have a shape), in the order the body query gives them.
std::vector<CBox3D> BodyBoxes(const IGeometryManager* mgr, const CEntityIDList& list) {
  std::vector<CBox3D> boxes;
  if (!mgr) return boxes;
  CGeomHelper helper(mgr, nullptr);
  std::vector<std::int32_t> bodies;
  helper.GetBodyIDsOfEntityList(bodies, list);
  IGeometryModel* model = mgr->GetGeometryModel(nullptr);
  for (std::int32_t id : bodies) {
    IBody* body = model ? model->GetBody(id) : nullptr;
    CPos3D lo, hi;
    if (body && body->GetBox(lo, hi)) boxes.emplace_back(lo, hi);
  }
  return boxes;
}

bool AnyBoxesMeet(const std::vector<CBox3D>& a, const std::vector<CBox3D>& b) {
  for (const CBox3D& x : a)
    for (const CBox3D& y : b)
      if (x.GetRelation(y, kBoxTolerance) != CBox3D::k_Separate) return true;
  return false;
}

}  // namespace

bool CBoundaryMgr::Validate(const VariableValues* values, IProgressMonitor* monitor, int start, int range) {
  int half = static_cast<int>(range * 0.5);
  bool result = ValidateGlobalData(values, monitor, start, half);
  if (monitor && monitor->IsCancelled()) return result;
  int step = m_Boundaries.empty() ? 1 : (range - half) / static_cast<int>(m_Boundaries.size());
  int position = half;
  // A copy: a product's check must not upset the walk.
  BoundaryList boundaries = m_Boundaries;
  for (CBoundary* b : boundaries) {
    if (monitor) monitor->SetText(b->GetName());
    result = b->Validate(values, 0) && result;
    position += step;
    if (monitor) {
      monitor->SetPosition(position);
      if (monitor->IsCancelled()) break;
    }
  }
  return result;
}

bool CBoundaryMgr::GetOverlapRules(const CBoundary* first, const CBoundary* second, bool& overlapIsError,
                                   bool& runSecondTest) const {
  overlapIsError = false;
  runSecondTest = false;
  return true;
}

bool CBoundaryMgr::CheckPairOverlap(const VariableValues* values, const CBoundary* first, const CBoundary* second,
                                    IProgressMonitor* monitor, int start, int end) {
  if (!first || !second) return true;
  bool isError = false, secondTest = false;
  if (!GetOverlapRules(first, second, isError, secondTest)) {
    if (monitor) monitor->SetPosition(end);
    return true;
  }
  if (!AnyBoxesMeet(BodyBoxes(m_GeometryManager, first->GetEntityIDList()),
                    BodyBoxes(m_GeometryManager, second->GetEntityIDList())))
    return true;

  CGeomHelper helper(m_GeometryManager, values);
  std::vector<std::int32_t> faces1, faces2;
  helper.GetFaceIDsOfEntityList(faces1, first->GetEntityIDList());
  helper.GetFaceIDsOfEntityList(faces2, second->GetEntityIDList());
  double step = (faces1.empty() || faces2.empty())
                    ? 1.0
                    : static_cast<double>(end - start) / (static_cast<double>(faces1.size()) * faces2.size());
  double position = start;
  IGeometryModel* model = m_GeometryManager ? m_GeometryManager->GetGeometryModel(values) : nullptr;
  if (!model) return true;
  for (std::int32_t a : faces1) {
    for (std::int32_t b : faces2) {
      bool overlap = model->DoFacesOverlap(a, b, kFaceTolerance);
      bool crossing = !overlap && secondTest && model->DoFacesIntersect(a, b);
      if (overlap || crossing) {
        int number = crossing ? 10177 : (isError ? 10106 : 10010);
        int code = crossing ? 5034 : (isError ? 5032 : 5031);
        int severity = (crossing || isError) ? QuorraMessage::k_Error : QuorraMessage::k_Warning;
        QuorraMessage msg(severity, 5, number, code, 6, L"", L"", false);
        AString s1, s2, plural;
        GetTypeWordsForName(first->GetName(), s1, plural);
        GetTypeWordsForName(second->GetName(), s2, plural);
        msg.AddArg(s1, 0);
        msg.AddArg(first->GetName(), 1);
        msg.AddArg(s2, 2);
        msg.AddArg(second->GetName(), 3);
        Post(msg);
        return !(crossing || isError);
      }
      if (monitor) {
        position += step;
        monitor->SetPosition(static_cast<int>(position));
        if (monitor->IsCancelled()) return true;
      }
    }
  }
  return true;
}

bool CBoundaryMgr::CheckOverlaps(const VariableValues* values, std::int32_t filterID, IProgressMonitor* monitor,
                                 int start, int end) {
  return CheckOverlapsOfPairs(values, filterID, monitor, start, end);
}

// The walk over all pairs (i, j), i before j, visits only the pairs whose
// body boxes meet: the boxes are sorted along x and swept, and the pairs so
// found are taken in the order of the full walk. A pair left out could only
// have answered true without a message. The monitor's position still advances
// by one step per pair of the full walk.
bool CBoundaryMgr::CheckOverlapsOfPairs(const VariableValues* values, std::int32_t filterID,
                                        IProgressMonitor* monitor, int start, int end) {
  const size_t n = m_Boundaries.size();
  double step = n <= 1 ? 1.0 : static_cast<double>(end - start) / ((static_cast<double>(n) * n - n) * 0.5);
  double position = start;
  bool result = true;
  if (n < 2) return result;

  // One entry per body box of every boundary that takes part.
  struct Entry {
    CBox3D box;
    size_t boundary;
  };
  std::vector<Entry> entries;
  std::vector<bool> involved(n, filterID == id::invalidID);
  if (filterID != id::invalidID)
    for (size_t i = 0; i < n; ++i) involved[i] = m_Boundaries[i]->GetID() == filterID;
  for (size_t i = 0; i < n; ++i)
    for (const CBox3D& box : BodyBoxes(m_GeometryManager, m_Boundaries[i]->GetEntityIDList())) entries.push_back({box, i});
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.box.GetMin().x < b.box.GetMin().x; });
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t k = 0; k < entries.size(); ++k) {
    const Entry& a = entries[k];
    for (size_t m = k + 1; m < entries.size(); ++m) {
      const Entry& b = entries[m];
      // Sorted by their lower x: once one starts beyond a's upper x (by more
      // than the tolerance), so do all that follow.
      if (b.box.GetMin().x - a.box.GetMax().x > kBoxTolerance) break;
      if (a.boundary == b.boundary) continue;
      if (filterID != id::invalidID && !involved[a.boundary] && !involved[b.boundary]) continue;
      if (a.box.GetRelation(b.box, kBoxTolerance) == CBox3D::k_Separate) continue;
      pairs.emplace_back(std::min(a.boundary, b.boundary), std::max(a.boundary, b.boundary));
    }
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());

  // Pairs of the full walk before (i, j): i*(2n-i-1)/2 + (j-i-1).
  auto rank = [n](size_t i, size_t j) { return static_cast<double>(i) * (2.0 * n - i - 1) * 0.5 + (j - i - 1); };
  for (const auto& [i, j] : pairs) {
    CBoundary* bi = m_Boundaries[i];
    CBoundary* bj = m_Boundaries[j];
    if (bi->GetID() == bj->GetID()) continue;
    if (filterID != id::invalidID && bi->GetID() != filterID && bj->GetID() != filterID) continue;
    position = start + step * rank(i, j);
    if (!CheckPairOverlap(values, bi, bj, monitor, static_cast<int>(position), static_cast<int>(position + step)))
      result = false;
    if (monitor) {
      monitor->SetText(AString(L"Checking for boundary overlapping between ") + bi->GetName() + L" and " +
                       bj->GetName());
      position += step;
      monitor->SetPosition(static_cast<int>(position));
      if (monitor->IsCancelled()) return result;
    }
  }
  return result;
}

bool CBoundaryMgr::CheckNewOrder(const std::vector<AString>& names) const {
  std::vector<const CBoundary*> reorderable;
  for (const CBoundary* b : m_Boundaries)
    if (b->GetBoundData() && !b->GetBoundData()->IsExcitation()) reorderable.push_back(b);
  bool wrongOrder = reorderable.size() != names.size();
  bool posted = false;
  if (!wrongOrder) {
    for (const CBoundary* b : reorderable) {
      bool named = std::any_of(names.begin(), names.end(),
                               [&](const AString& n) { return n.CompareNoCase(b->GetName()) == 0; });
      if (!named) {
        wrongOrder = true;
        break;
      }
    }
  }
  for (const AString& name : names) {
    const CBoundary* b = FindBoundaryByName(name);
    if (!b) {
      QuorraMessage msg(QuorraMessage::k_Error, 5, 10028, 5018, 6, L"", L"", false);
      msg.AddArg(name, 0);
      Post(msg);
      posted = true;
      break;
    }
    if (!b->GetBoundData() || b->GetBoundData()->IsExcitation()) {
      wrongOrder = true;
      break;
    }
  }
  if (wrongOrder) {
    QuorraMessage msg(QuorraMessage::k_Error, 5, 10029, 5019, 6, L"", L"", false);
    Post(msg);
    posted = true;
  }
  return !posted;
}
