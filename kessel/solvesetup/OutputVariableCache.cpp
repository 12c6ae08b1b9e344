/*
 * Stores the expressions that a solve setup evaluates, decides whether their values have
 * converged, and moves them in and out of the setup's block. Writing nests one sub-block per item
 * and adds the step settings beside them; reading builds each item from setup-level defaults, lets
 * its own keys override them, then settles clashes of title and trace id before appending it. An
 * item owns its report context through a helper pointer, so copying, moving and assigning must
 * keep context and helper paired. Validation and comparison walk the items in order and leave them
 * unchanged.
 */
#include "kessel/solvesetup/OutputVariableCache.h"

#include <algorithm>
#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Units.h"
#include "host/viewkit/ScriptArgInfo.h"
#include "kessel/KesselInit.h"

namespace {

// Optional keys: a missing key is no error; a damaged value is.
void KeepDamage(io::ReadError& worst, io::ReadError r) {
  // Damage statuses are negative and worst starts at 0, so zero and positive results, such as that
  // of a missing key, drop out and the most negative one survives. Reading goes on after a damaged
  // value, and the caller still learns of it at the end.
  if (r < worst) worst = r;
}

}  // namespace

// ---- ExpressionCacheItem -----------------------------------------------------

ExpressionCacheItem::ExpressionCacheItem(IExpressionCacheScriptHelper* scriptHelper, int useRelativeConvergence,
                                         double maxConvergenceDelta)
    : mUseRelativeConvergence(useRelativeConvergence),
      mMaxConvergenceDelta(maxConvergenceDelta),
      mMaxConvergeValue(maxConvergenceDelta, Units::kNoUnits),
      mScriptHelper(scriptHelper) {}

// Starts as an empty item with no helper and no context, so the assignment finds nothing to delete
// and has only the cloning to do.
ExpressionCacheItem::ExpressionCacheItem(const ExpressionCacheItem& o) : ExpressionCacheItem(nullptr, 0, 0.0) {
  *this = o;
}

ExpressionCacheItem::ExpressionCacheItem(ExpressionCacheItem&& o) noexcept
    : mTitle(std::move(o.mTitle)),
      mExpression(std::move(o.mExpression)),
      mIsConvergence(o.mIsConvergence),
      mUseRelativeConvergence(o.mUseRelativeConvergence),
      mMaxConvergenceDelta(o.mMaxConvergenceDelta),
      mMaxConvergeValue(std::move(o.mMaxConvergeValue)),
      mContext(o.mContext),
      mReportType(o.mReportType),
      mIntrinsics(std::move(o.mIntrinsics)),
      mTraceID(o.mTraceID),
      mContextName(std::move(o.mContextName)),
      mScriptHelper(o.mScriptHelper) {
  // Ownership has passed to the new item. Without this, both destructors would delete the same
  // context.
  o.mContext = nullptr;
}

ExpressionCacheItem& ExpressionCacheItem::operator=(const ExpressionCacheItem& o) {
  // Clone first: the source may be this item.
  SimValueContext* clone = o.mScriptHelper ? o.mScriptHelper->CloneContext(o.mContext) : nullptr;
  // Must run while mScriptHelper is still this item's own: the old context belongs to the old
  // helper, which is overwritten further down. On self-assignment the clone already exists, so
  // deleting the original here loses nothing.
  DeleteOwnContext();
  mContext = clone;
  mTitle = o.mTitle;
  mExpression = o.mExpression;
  mIsConvergence = o.mIsConvergence;
  mUseRelativeConvergence = o.mUseRelativeConvergence;
  mMaxConvergenceDelta = o.mMaxConvergenceDelta;
  mMaxConvergeValue = o.mMaxConvergeValue;
  mReportType = o.mReportType;
  mIntrinsics = o.mIntrinsics;
  mTraceID = o.mTraceID;
  mContextName = o.mContextName;
  mScriptHelper = o.mScriptHelper;
  return *this;
}

ExpressionCacheItem& ExpressionCacheItem::operator=(ExpressionCacheItem&& o) noexcept {
  // Unlike the copy, nothing is cloned here, so a self-move would delete the context it is about
  // to keep.
  if (this == &o) return *this;
  // The old context goes through the old helper, hence before mScriptHelper is replaced.
  DeleteOwnContext();
  mContext = o.mContext;
  o.mContext = nullptr;
  mTitle = std::move(o.mTitle);
  mExpression = std::move(o.mExpression);
  mIsConvergence = o.mIsConvergence;
  mUseRelativeConvergence = o.mUseRelativeConvergence;
  mMaxConvergenceDelta = o.mMaxConvergenceDelta;
  mMaxConvergeValue = std::move(o.mMaxConvergeValue);
  mReportType = o.mReportType;
  mIntrinsics = std::move(o.mIntrinsics);
  mTraceID = o.mTraceID;
  mContextName = std::move(o.mContextName);
  mScriptHelper = o.mScriptHelper;
  return *this;
}

ExpressionCacheItem::~ExpressionCacheItem() { DeleteOwnContext(); }

// Clears the pointer even when there is no helper to delete through, so a second call does
// nothing.
void ExpressionCacheItem::DeleteOwnContext() {
  if (mScriptHelper && mContext) mScriptHelper->DeleteContext(mContext);
  mContext = nullptr;
}

// Title, Expression and Intrinsics are common to both forms; the scripting flag then chooses how
// trace id, report type and context travel. The project form works without a helper and just omits
// the context, while the script form needs one.
io::ReadError ExpressionCacheItem::DoDataExchange(io::CBlock& block, bool read, bool scripting) {
  io::ReadError worst = 0;
  KeepDamage(worst, io::DoDataExchange(block, read, L"Title", mTitle));
  KeepDamage(worst, io::DoDataExchange(block, read, L"Expression", mExpression));
  KeepDamage(worst, io::DoDataExchange(block, read, L"Intrinsics", mIntrinsics));
  // A reader has to try these keys whatever the flag says now, because IsConvergence itself is
  // among them. An item stored without them keeps the settings it was constructed with.
  if (read || mIsConvergence) {
    KeepDamage(worst, io::DoDataExchange(block, read, L"IsConvergence", mIsConvergence));
    KeepDamage(worst, io::DoDataExchange(block, read, L"UseRelativeConvergence", mUseRelativeConvergence));
    KeepDamage(worst, io::DoDataExchange(block, read, L"MaxConvergenceDelta", mMaxConvergenceDelta));
    const io::ReadError r = io::DoDataExchange(block, read, L"MaxConvergeValue", mMaxConvergeValue);
    KeepDamage(worst, r);
    // The absolute limit falls back on the plain delta, read just above: a delta of 2.5 with no
    // MaxConvergeValue key gives a limit of 2.5 without units. A damaged key does not take this
    // path; its field stays as it was.
    if (read && r == io::k_Missing) mMaxConvergeValue = Value(mMaxConvergenceDelta, Units::kNoUnits);
  }

  if (!scripting) {
    KeepDamage(worst, io::DoDataExchange(block, read, L"TraceID", mTraceID));
    KeepDamage(worst, io::DoDataExchange(block, read, L"ReportType", mReportType));
    if (mScriptHelper) mScriptHelper->DoContextDataExchange(block, read, mContext);
    return worst;
  }

  // The keys exchanged above stay in place when this stops the exchange for want of a helper.
  if (!QUO_ASSERT(mScriptHelper)) return worst;
  if (!read) {
    AString reportName;
    // A report type without a name raises an assertion and leaves the key out, but the context is
    // still exported below.
    if (mScriptHelper->GetReportName(mReportType, reportName))
      io::DoDataExchange(block, false, L"ReportType", reportName);
    else
      QUO_ASSERT_TEXT(false, "!\"somebody did not implement GetReportName\"");
    ScriptArgInfo arg(ScriptArgInfo::k_ArgList, AString());
    mScriptHelper->ExportContext(arg, mReportType, 0, id::invalidID, mContext);
    io::CBlock context(L"ExpressionContext");
    if (!arg.ExportVariant(context, true)) return 2;
    block << std::move(context);
    return worst;
  }
  // The type has to be settled before the context is imported, since ImportContext receives
  // mReportType. Without the key, the type the item already has is used.
  if (const io::CBlock_named_value* nv = block.FindNamedValue(L"ReportType")) {
    AString reportName;
    nv->GetValue().GetString(reportName);
    mReportType = mScriptHelper->GetReportTypeFromName(reportName);
  }
  if (const io::CBlock* context = block.FindBlock(L"ExpressionContext")) {
    const ScriptArgInfo arg(*context);
    // The context is passed by reference so that the helper can replace it; the item owns whatever
    // pointer comes back.
    mScriptHelper->ImportContext(mContext, mReportType, 0, id::invalidID, arg);
  }
  return worst;
}

bool ExpressionCacheItem::operator==(const ExpressionCacheItem& o) const {
  if (mIsConvergence != o.mIsConvergence) return false;
  if (mIsConvergence && (mUseRelativeConvergence != o.mUseRelativeConvergence ||
                         mMaxConvergenceDelta != o.mMaxConvergenceDelta))
    return false;
  // Only the right-hand id can act as a wildcard. With 5 on the left and an invalid id on the
  // right the test passes; swapped, 5 is compared with the invalid id and the items differ.
  if (o.mTraceID != id::invalidID && o.mTraceID != mTraceID) return false;
  if (mTitle != o.mTitle || mExpression != o.mExpression) return false;
  // The left item's helper judges both contexts. If it has none, contexts are left out of the
  // comparison.
  if (mScriptHelper && !mScriptHelper->AreContextsEqual(mContext, o.mContext)) return false;
  return mReportType == o.mReportType && mIntrinsics == o.mIntrinsics;
}

double ExpressionCacheItem::GetDelta(std::complex<double> p, std::complex<double> c) const {
  const double dr = c.real() - p.real();
  const double di = c.imag() - p.imag();
  if (mUseRelativeConvergence == 1) {
    // (c - p) * conj(p) / |p|^2, written out so that p == 0 gives 0/0.
    const double n2 = p.real() * p.real() + p.imag() * p.imag();
    // For p = 2 and c = 2.02, dr is 0.02 and n2 is 4, so qr = 0.04 / 4 = 0.01, qi = 0 and the
    // result is 1 per cent. Both parts share the divisor n2, so p is divided out as one complex
    // number and not part by part.
    const double qr = (dr * p.real() + di * p.imag()) / n2;
    const double qi = (di * p.real() - dr * p.imag()) / n2;
    return std::sqrt(qr * qr + qi * qi) * 100.0;
  }
  return std::sqrt(dr * dr + di * di);
}

bool ExpressionCacheItem::IsConverged(std::complex<double> previous, std::complex<double> current) const {
  const double delta = GetDelta(previous, current);
  // The bound itself counts as converged. Comparing with <= also settles the case of a delta that
  // is not a number, as such a comparison is false.
  if (mUseRelativeConvergence == 1) return delta <= mMaxConvergenceDelta;
  return delta <= mMaxConvergeValue.GetValue();
}

// ---- ExpressionCache -----------------------------------------------------------

ExpressionCache::ExpressionCache() : mConstantDelta(0.0, Units::kSecond) {}

// Appends to the list without clearing it, so names the caller already holds stay in front.
void ExpressionCache::GetBoundaryNames(std::list<AString>& names) const {
  for (const ExpressionCacheItem& item : *this) names.push_back(item.mTitle);
}

ExpressionCache::iterator ExpressionCache::FindItem(const AString& name) {
  for (auto it = begin(); it != end(); ++it)
    if (QuorraNameServer::CompareNames(it->mTitle, name) == 0) return it;
  return end();
}

ExpressionCache::const_iterator ExpressionCache::FindItem(const AString& name) const {
  // Casting const away is harmless here because the other overload only reads the items and hands
  // back an iterator, which converts to a const one.
  return const_cast<ExpressionCache*>(this)->FindItem(name);
}

ExpressionCache::iterator ExpressionCache::GetFirstConvergenceItem() {
  for (auto it = begin(); it != end(); ++it)
    if (it->mIsConvergence) return it;
  return end();
}

// Writing and reading are separate branches because reading does more than mirror the write: it
// takes two setup-level defaults that are not written here, and it resolves duplicates.
io::ReadError ExpressionCache::DoDataExchange(io::CBlock& setupBlock, bool read, bool scripting,
                                              IExpressionCacheScriptHelper* scriptHelper) {
  io::ReadError worst = 0;
  if (!read) {
    if (!empty()) {
      io::CBlock cache(L"ExpressionCache");
      for (ExpressionCacheItem& item : *this) {
        io::CBlock itemBlock(L"CacheItem");
        item.DoDataExchange(itemBlock, false, scripting);
        cache << std::move(itemBlock);
      }
      setupBlock << std::move(cache);
    }
    io::DoDataExchange(setupBlock, false, L"UsingNumSolveSteps", mUsingNumSolveSteps);
    io::DoDataExchange(setupBlock, false, L"ConstantDelta", mConstantDelta);
    io::DoDataExchange(setupBlock, false, L"NumberSolveSteps", mNumberSolveSteps);
    return 0;
  }

  // These two are read before the items because each item below is constructed from them. A
  // missing key leaves the cache's present value as the default.
  KeepDamage(worst, io::DoDataExchange(setupBlock, true, L"UseRelativeConvergence", mUseRelativeConvergence));
  KeepDamage(worst, io::DoDataExchange(setupBlock, true, L"MaxConvergenceDelta", mMaxConvergenceDelta));
  // An empty cache has no "ExpressionCache" block, but its step keys are
  // written all the same: they are read whether or not there are items.
  if (const io::CBlock* cache = setupBlock.FindBlock(L"ExpressionCache")) {
    for (const auto& child : *cache) {
      const io::CBlock* itemBlock = child->AsBlock();
      // Any child block is taken as an item, whatever its name; children that are plain values are
      // passed over.
      if (!itemBlock) continue;
      ExpressionCacheItem item(scriptHelper, mUseRelativeConvergence, mMaxConvergenceDelta);
      KeepDamage(worst, item.DoDataExchange(const_cast<io::CBlock&>(*itemBlock), true, scripting));
      const bool traced = item.mTraceID != id::invalidID;
      // The title is checked only for items without a trace id; one that carries an id is accepted
      // with the title it has.
      if (!traced && !IsNameValid(item.mTitle)) continue;
      // Titles are unique: the later item of a Title replaces the earlier,
      // whether or not they carry trace ids.
      if (auto same = FindItem(item.mTitle); same != end()) erase(same);
      // Trace ids are unique too: a taken one is replaced like a missing one.
      const bool taken = traced && std::any_of(begin(), end(), [&](const ExpressionCacheItem& held) {
                           return held.mTraceID == item.mTraceID;
                         });
      if (!traced || taken) item.mTraceID = scriptHelper ? scriptHelper->GetNewTraceID() : id::invalidID;
      push_back(std::move(item));
    }
  }
  KeepDamage(worst, io::DoDataExchange(setupBlock, true, L"UsingNumSolveSteps", mUsingNumSolveSteps));
  KeepDamage(worst, io::DoDataExchange(setupBlock, true, L"ConstantDelta", mConstantDelta));
  KeepDamage(worst, io::DoDataExchange(setupBlock, true, L"NumberSolveSteps", mNumberSolveSteps));
  return worst;
}

bool ExpressionCache::IsValid(const AString& setupName, const IExpressionCacheValidator* validator) const {
  QuorraMessageManager* mm = GetAppMessageManager();
  bool ok = true;
  // Marks the cache invalid before it looks for a message manager, so the answer is right even
  // when there is nowhere to post.
  auto post = [&](int number, int helpId, const ExpressionCacheItem& item) {
    ok = false;
    QuorraMessage msg(QuorraMessage::k_Error, 30000, number, helpId, 6, AString(), AString(), false);
    msg.AddArg(setupName, 0);
    msg.AddArg(item.mExpression, 1);
    if (mm) mm->PostQuorraMessage(msg);
  };
  for (const ExpressionCacheItem& item : *this) {
    if (validator && !validator->IsExpressionValid(item, 0)) post(181, 30031, item);
    // Written as a negated comparison so that a delta that is not a number is rejected together
    // with zero and negative ones. An item can fail both checks and is then posted twice.
    if (item.mIsConvergence && !(item.mMaxConvergenceDelta > 0)) post(182, 30032, item);
  }
  return ok;
}

bool ExpressionCache::operator==(const ExpressionCache& o) const {
  if (size() != o.size() || mUsingNumSolveSteps != o.mUsingNumSolveSteps || !(mConstantDelta == o.mConstantDelta) ||
      mNumberSolveSteps != o.mNumberSolveSteps)
    return false;
  // Item comparison depends on the side when trace ids are invalid, and so does this: the items of
  // this cache are the left operands.
  return !ItemsDiffer(o);
}

bool ExpressionCache::ItemsDiffer(const ExpressionCache& o) const {
  // The size test comes first because the loop indexes both caches by this one's size.
  if (size() != o.size()) return true;
  for (size_t i = 0; i < size(); ++i)
    if (!((*this)[i] == o[i])) return true;
  return false;
}
