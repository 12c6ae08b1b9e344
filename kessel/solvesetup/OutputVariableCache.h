// The expression cache of a solve setup or sweep: output-variable expressions
// that the solver evaluates and keeps while it solves, any of which may serve
// as a convergence criterion of the adaptive solve.
//
//   ExpressionCache cache;
//   ExpressionCacheItem item(helper, 1, 0.5);   // relative, 0.5 per cent
//   item.mTitle = L"S11";
//   item.mExpression = L"mag(S(1,1))";
//   item.mIsConvergence = true;
//   cache.push_back(item);
//   io::CBlock setup(L"Setup1");
//   cache.DoDataExchange(setup, false, false, helper);   // project-file form
//
// Everything that belongs to the post-processing side (report types and names,
// report contexts, trace ids, units of an expression) is asked of the
// product's IExpressionCacheScriptHelper; the cache itself knows no reports.
// Each item keeps the helper pointer (not owned): the helper must outlive the
// items that name it.
//
// Stored forms (CacheItem blocks inside an "ExpressionCache" sub-block of the
// setup's block; the step settings in the setup block itself):
//   project file: "Title", "Expression", "Intrinsics", the four convergence
//     keys (written only for a convergence item), "TraceID", "ReportType" and
//     the helper's context keys;
//   script: the same without "TraceID", "ReportType" as the report's name and
//     the context as an "ExpressionContext" sub-block.
// Keys are optional: a missing one leaves its field as it was. A value of the
// wrong kind also leaves its field and makes the status negative.
#pragma once

#include <complex>
#include <cstdint>
#include <list>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/Id.h"
#include "host/plinth/NameServer.h"
#include "host/plinth/Value.h"

class ExpressionCacheItem;
class IProductSolutionMgrForReportSetupUI;
class ScriptArgInfo;
class SimValueContext;

// The unit record of an expression, in and out of GetExpressionUnits: the full
// unit type, its unit kind, and the scale and offset to SI.
struct ExpressionUnitRecord {
  int units = 90;
  int unitKind = 15;
  double scale = 1.0;
  double offset = 0.0;
};

// What the cache needs of the product's report side. Implemented by products.
class IExpressionCacheScriptHelper {
public:
  virtual ~IExpressionCacheScriptHelper() = default;
  virtual unsigned GetReportTypeFromName(const AString& reportName) = 0;
  virtual bool GetReportName(unsigned reportType, AString& name) = 0;
  virtual std::int32_t GetNewTraceID() = 0;
  virtual void ExportContext(ScriptArgInfo& arg, unsigned reportType, int flags, std::int32_t solutionID,
                             const SimValueContext* context) = 0;
  virtual void ImportContext(SimValueContext*& context, unsigned reportType, int flags, std::int32_t solutionID,
                             const ScriptArgInfo& arg) = 0;
  virtual void DeleteContext(SimValueContext* context) = 0;
  virtual SimValueContext* CloneContext(const SimValueContext* context) = 0;
  virtual bool AreContextsEqual(const SimValueContext* a, const SimValueContext* b) = 0;
  virtual void DoContextDataExchange(io::CBlock& block, bool read, SimValueContext*& context) = 0;
  // Not called by the cache; kept for the report side.
  virtual void ClearReportCaches() {}
  virtual void SetSolutionID(std::int32_t solutionID) = 0;
  virtual IProductSolutionMgrForReportSetupUI* GetProductSolutionMgr() = 0;
  virtual bool GetExpressionUnits(const ExpressionCacheItem& item, ExpressionUnitRecord& units) = 0;
  virtual bool IsPrimarySweep(const AString& variable, int index) = 0;
};

// Checks an item's expression (the setup decides what is valid).
class IExpressionCacheValidator {
public:
  virtual ~IExpressionCacheValidator() = default;
  virtual bool IsExpressionValid(const ExpressionCacheItem& item, int flags) const = 0;
};

// One cached expression: a value type. Copies clone the report context through
// the source's helper; destruction deletes it through the item's helper.
class ExpressionCacheItem {
public:
  // The report type of an item whose type is not known yet.
  static constexpr unsigned k_UnknownReportType = static_cast<unsigned>(-2);

  ExpressionCacheItem(IExpressionCacheScriptHelper* scriptHelper, int useRelativeConvergence,
                      double maxConvergenceDelta);
  ExpressionCacheItem(const ExpressionCacheItem& o);
  ExpressionCacheItem(ExpressionCacheItem&& o) noexcept;
  ExpressionCacheItem& operator=(const ExpressionCacheItem& o);
  ExpressionCacheItem& operator=(ExpressionCacheItem&& o) noexcept;
  ~ExpressionCacheItem();

  // Reads or writes the item's keys in `block` (see the header). Answers 0,
  // 2 when the script form cannot export the context, or a negative status
  // for a damaged value.
  io::ReadError DoDataExchange(io::CBlock& block, bool read, bool scripting);

  // Equal in the sense of the cache: the convergence settings (only when
  // converging), Title, Expression, context, ReportType and Intrinsics; a
  // TraceID of `other` that is invalid matches any (so a == b need not give
  // b == a). MaxConvergeValue and the context name take no part.
  bool operator==(const ExpressionCacheItem& other) const;
  bool operator!=(const ExpressionCacheItem& other) const { return !(*this == other); }

  // The change from `previous` to `current`: relative (|(c - p) / p| * 100,
  // per cent) or absolute (|c - p|). A relative change from 0 is not finite.
  double GetDelta(std::complex<double> previous, std::complex<double> current) const;
  // Delta within MaxConvergenceDelta (relative) or MaxConvergeValue (absolute,
  // SI); a delta that is not a number never converges.
  bool IsConverged(std::complex<double> previous, std::complex<double> current) const;

  AString mTitle;
  AString mExpression;
  bool mIsConvergence = false;
  int mUseRelativeConvergence = 0;
  double mMaxConvergenceDelta = 0.0;
  Value mMaxConvergeValue;
  // The report context: made, copied, compared, stored and deleted only
  // through the helper.
  SimValueContext* mContext = nullptr;
  unsigned mReportType = k_UnknownReportType;
  // Fixed values of the non-primary sweep variables (a variation key).
  AString mIntrinsics;
  std::int32_t mTraceID = id::invalidID;
  // Name of the report context (not stored).
  AString mContextName;
  IExpressionCacheScriptHelper* mScriptHelper = nullptr;

private:
  void DeleteOwnContext();
};

// The cache: items in order, with unique Titles by the name server's rules.
class ExpressionCache : public std::vector<ExpressionCacheItem>, public QuorraNameServer {
public:
  ExpressionCache();
  ExpressionCache(const ExpressionCache&) = default;
  ExpressionCache& operator=(const ExpressionCache&) = default;
  ExpressionCache(ExpressionCache&&) noexcept = default;
  ExpressionCache& operator=(ExpressionCache&&) noexcept = default;

  // The Titles of the items, in order.
  void GetBoundaryNames(std::list<AString>& names) const override;

  // Writes the items (an "ExpressionCache" block of "CacheItem" blocks, none
  // for an empty cache) and the three step keys into `setupBlock`; reading
  // appends the items read to those already held (see the header) and reads
  // the step keys, with or without items. An item read without a trace id and
  // with an invalid Title is dropped. Titles and trace ids stay unique: a
  // read item replaces an item of its Title, and one without a trace id, or
  // with one already taken, gets a new one (from the helper; invalid without
  // one). Answers 0, or a negative status for a damaged value.
  io::ReadError DoDataExchange(io::CBlock& setupBlock, bool read, bool scripting,
                               IExpressionCacheScriptHelper* scriptHelper);

  // The first item whose Title equals `name` (ASCII case folded), or end().
  iterator FindItem(const AString& name);
  const_iterator FindItem(const AString& name) const;
  // The first convergence item, or end().
  iterator GetFirstConvergenceItem();

  // Posts 30000/181 for every expression the validator rejects and 30000/182
  // for every convergence item whose delta is not above 0 (arguments: the
  // setup's name, the expression) to the application's message manager. True
  // when nothing was posted. A null validator accepts every expression.
  bool IsValid(const AString& setupName, const IExpressionCacheValidator* validator) const;

  // Same item count, step settings and items (in order, item ==).
  bool operator==(const ExpressionCache& other) const;
  // Item counts or items differ; the step settings are ignored.
  bool ItemsDiffer(const ExpressionCache& other) const;

  int mUseRelativeConvergence = 0;
  double mMaxConvergenceDelta = 0.0;
  int mUsingNumSolveSteps = 0;
  Value mConstantDelta;
  int mNumberSolveSteps = 1;
};
