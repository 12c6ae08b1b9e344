/*
 * Serves the properties of EM setups and their sweeps to the property grid and writes edits back.
 * A server fills a list in GetAllProps, applies marked entries in ChangeAllProps and compares a
 * shown entry with its own object in MatchProp. The setup servers form a chain: the derived class
 * lets its base handle the call first, then deals with its own names, and both turn away tabs
 * other than their own. Number entries are read from the property's text, and what does not read
 * goes to Refuse, which leaves an error on the command. Undo registration comes before the change
 * it covers.
 */
#include "kessel/solvesetup/SetupPropertyAdapters.h"

#include <cmath>
#include <memory>

#include "host/mfc/Menu.h"
#include "host/plinth/Assert.h"
#include "host/plinth/FloatValue.h"
#include "host/plinth/Units.h"
#include "host/plugframe/BaseModule.h"
#include "host/plugframe/SolveSetupModule.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/solvesetup/AdaptiveSetup.h"
#include "kessel/solvesetup/SolutionSweep.h"
#include "kessel/solvesetup/SweepPropertyChange.h"

namespace {

const PropFlagSet kShown{8};
// An entry given this set answers IsReadOnly() with true, one given only kShown does not.
const PropFlagSet kReadOnly{3, 8};

// The number a property's text stands for; false when it does not read.
bool PropertyNumber(const Property& prop, double& out) {
  // On failure `out` keeps what the caller put there. CUISolutionSweep::ChangeAllProps depends on
  // this: it presets NaN and ignores the result.
  FloatValue v(0.0, Units::kNoUnits);
  if (!v.SetValueText(prop.GetValue(), Units::kNoUnits)) return false;
  out = v.GetNumberInUnits();
  return true;
}

// Without a command there is nowhere to report to, so the entry is skipped silently. It does not
// end the caller's loop: later changes in the same list are still applied.
void Refuse(QuorraCommand* command, const Property& prop) {
  if (command)
    command->SetErrorInfo(kCmdFailure,
                          AString::Formatted(L"The value '%s' of '%s' cannot be read.", prop.GetValue(), prop.GetName()));
}

// Used by the DoesPropExist methods, so L"samples per decade" finds "Samples Per Decade".
bool IsNamed(const AString& a, const wchar_t* b) { return a.CompareNoCase(AString(b)) == 0; }

}  // namespace

// ---- UIEMSolveSetup ----------------------------------------------------------

const EMSolveSetup* UIEMSolveSetup::GetEMSolveSetup() const { return dynamic_cast<const EMSolveSetup*>(GetSolveSetup()); }
// Null when the served setup is of another class. Unlike the adaptive accessors this reports
// nothing, so callers test the result.
EMSolveSetup* UIEMSolveSetup::GetEMSolveSetupForEdit() { return dynamic_cast<EMSolveSetup*>(GetSolveSetup()); }

void UIEMSolveSetup::AdjustMenuForEnableState(CMenu& menu, unsigned enableId, unsigned disableId) {
  const EMSolveSetup* s = GetEMSolveSetup();
  // && binds before ?:, so a missing setup counts as not enabled and loses the disable entry. With
  // ids 101 (enable) and 102 (disable), an enabled setup loses 101 and keeps 102. MF_BYCOMMAND
  // makes the number a command id rather than a position.
  menu.DeleteMenu(s && s->IsEnabled() ? enableId : disableId, MF_BYCOMMAND);
}

bool UIEMSolveSetup::GetAllProps(PropList& list, IDesignEditorInstance* instance, int tab) {
  if (tab != GetPropTabID(0)) return false;
  // The host's entries go in first, so "Enabled" follows them. The host's answer is not used: on
  // the right tab the result is true even when the setup is no EMSolveSetup and gets no checkbox.
  CUISolveSetup::GetAllProps(list, instance, tab);
  if (const EMSolveSetup* s = GetEMSolveSetup()) list.AddCheckboxProp(L"Enabled", s->IsEnabled(), kShown);
  return true;
}

bool UIEMSolveSetup::ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* command, int tab) {
  if (tab != GetPropTabID(0)) return false;
  // The host sees the complete list of changes. Its result is kept and can only turn from false to
  // true below.
  bool result = CUISolveSetup::ChangeAllProps(changes, command, tab);
  EMSolveSetup* s = GetEMSolveSetupForEdit();
  for (const PropChange& c : changes) {
    if (!c.IsChanged() || c.GetName() != L"Enabled" || !s) continue;
    // Registered before SetEnabled so that undo has the earlier state to return to. With a null
    // command the change is still made, only without undo.
    if (command) command->AddObjectToUndo(s);
    s->SetEnabled(c.GetProperty().GetCheckValue());
    result = true;
  }
  return result;
}

// Answers by name alone; it looks neither at the tab nor at the class of the served setup.
bool UIEMSolveSetup::DoesPropExist(const AString& name) const {
  return IsNamed(name, L"Enabled") || CUISolveSetup::DoesPropExist(name);
}

bool UIEMSolveSetup::MatchProp(const Property& prop, int tab, PropFlagSet& flags) {
  if (tab != GetPropTabID(0)) return false;
  // True means that the property is known here, not that the values agree. A difference is told
  // only through k_Differs, which is added to `flags` and never removed, so the caller supplies a
  // set without it.
  if (CUISolveSetup::MatchProp(prop, tab, flags)) return true;
  const EMSolveSetup* s = GetEMSolveSetup();
  if (prop.GetName() != L"Enabled" || !s) return false;
  if (prop.GetCheckValue() != s->IsEnabled()) flags.Add(PropFlag::k_Differs);
  return true;
}

// ---- CUIAdaptiveSetup --------------------------------------------------------

const CAdaptiveSetup* CUIAdaptiveSetup::GetAdaptiveSetup() const {
  const auto* s = dynamic_cast<const CAdaptiveSetup*>(GetSolveSetup());
  QUO_ASSERT_TEXT(s, "adaptSetup");
  return s;
}

CAdaptiveSetup* CUIAdaptiveSetup::GetAdaptiveSetupForEdit() {
  auto* s = dynamic_cast<CAdaptiveSetup*>(GetSolveSetup());
  QUO_ASSERT_TEXT(s, "adaptSetup");
  return s;
}

bool CUIAdaptiveSetup::GetAllProps(PropList& list, IDesignEditorInstance* instance, int tab) {
  // False here means a foreign tab, and the list is then still untouched.
  if (!UIEMSolveSetup::GetAllProps(list, instance, tab)) return false;
  const CAdaptiveSetup* s = GetAdaptiveSetup();
  if (s && s->UsesAdaptivePasses()) {
    list.AddNumberProp(L"Passes", s->GetMaximumPasses(), Units::kNoUnits, true, kShown);
    list.AddNumberProp(L"Percent Refinement", s->GetPercentRefinement(), Units::kNoUnits, false, kShown);
  }
  return true;
}

bool CUIAdaptiveSetup::ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* command, int tab) {
  if (tab != GetPropTabID(0)) return false;
  // The base applies "Enabled" and the host's entries. The loop below passes over those names, so
  // no entry is handled twice.
  bool result = UIEMSolveSetup::ChangeAllProps(changes, command, tab);
  CAdaptiveSetup* s = GetAdaptiveSetupForEdit();
  if (!s) return result;
  for (const PropChange& c : changes) {
    if (!c.IsChanged()) continue;
    const bool passes = c.GetName() == L"Passes";
    if (!passes && c.GetName() != L"Percent Refinement") continue;
    double number = 0;
    // A text that does not read, or NaN, changes nothing.
    if (!PropertyNumber(c.GetProperty(), number) || std::isnan(number)) {
      // The refused entry is left before DoPropChange, so it neither touches the setup nor stops
      // the entries after it.
      Refuse(command, c.GetProperty());
      continue;
    }
    // Must come before the setters, like AddObjectToUndo in the base class: undo needs the state
    // from before the change.
    DoPropChange(command, 1, 4, false, false);
    // The count is dereferenced without a test, so the NaN check above has to stay in front of it.
    // The fraction is cut off and large numbers saturate: 8.7 gives 8 passes, 1e300 gives the
    // largest int.
    if (passes) s->SetMaximumPasses(*PropertyCountFromNumber(number));
    else s->SetPercentRefinement(number);
    result = true;
  }
  return result;
}

bool CUIAdaptiveSetup::DoesPropExist(const AString& name) const {
  return IsNamed(name, L"Passes") || IsNamed(name, L"Percent Refinement") || UIEMSolveSetup::DoesPropExist(name);
}

bool CUIAdaptiveSetup::MatchProp(const Property& prop, int tab, PropFlagSet& flags) {
  if (tab != GetPropTabID(0)) return false;
  if (UIEMSolveSetup::MatchProp(prop, tab, flags)) return true;
  const CAdaptiveSetup* s = GetAdaptiveSetup();
  if (!s) return false;
  double number = 0;
  // Read once for both names. A text that does not read counts as different, since it can equal no
  // stored number.
  const bool read = PropertyNumber(prop, number);
  if (prop.GetName() == L"Passes") {
    // The comparison is made in double, so a shown 8.7 differs from 8 passes although entering 8.7
    // would store 8.
    if (!read || number != s->GetMaximumPasses()) flags.Add(PropFlag::k_Differs);
    return true;
  }
  if (prop.GetName() == L"Percent Refinement") {
    if (!read || number != s->GetPercentRefinement()) flags.Add(PropFlag::k_Differs);
    return true;
  }
  return false;
}

// ---- CUISolutionSweep --------------------------------------------------------

bool CUISolutionSweep::AddToPropEditor(IPropEditor& editor) { return editor.AddPropServer(this, GetPropTabID(0)); }

// Built in two steps, first module and setup, then that result and the sweep, for example
// "AnalysisSetup:Setup1:Sweep1". A missing module, setup or sweep puts an empty string in its
// place.
AString CUISolutionSweep::GetUniqueNameForServer() const {
  const AString moduleName = m_Module ? m_Module->GetName() : AString();
  const CSolveSetup* setup = m_Sweep ? m_Sweep->GetSolveSetup() : nullptr;
  return BaseModule::FormatPropServerName(BaseModule::FormatPropServerName(moduleName, setup ? setup->GetName() : AString()),
                                          m_Sweep ? m_Sweep->GetName() : AString());
}

// Lists the names for every sweep type together, so "Count" exists here even while the sweep is a
// LinearStep and the grid does not show it.
bool CUISolutionSweep::DoesPropExist(const AString& name) const {
  for (const wchar_t* n : {L"Name", L"Start", L"Stop", L"Step Size", L"Count", L"Enabled", L"Samples Per Decade"})
    if (IsNamed(name, n)) return true;
  return false;
}

bool CUISolutionSweep::GetAllProps(PropList& list, IDesignEditorInstance* instance, int tab) {
  if (!QUO_ASSERT_TEXT(m_Sweep, "0")) return false;
  list.AddTextProp(L"Name", m_Sweep->GetName(), kReadOnly);
  list.AddCheckboxProp(L"Enabled", m_Sweep->IsEnabled(), kShown);
  const SweepSetupType type = m_Sweep->GetSetupType();
  // A list of single points is not described by a range, so name and checkbox are all it shows.
  if (type == SinglePoints) return true;
  // The number is given in the value's own unit with that unit's text beside it, so the two must
  // come from the same FloatValue.
  auto value = [&](const wchar_t* name, const FloatValue& v, bool readOnly) {
    list.AddNumberProp(name, v.GetNumberInUnits(), Units::GetUnitString(v.GetUnits()), false,
                       readOnly ? kReadOnly : kShown);
  };
  value(L"Start", m_Sweep->GetStartValue(), IsStartPropReadOnly());
  value(L"Stop", m_Sweep->GetStopValue(), IsStopPropReadOnly());
  if (type == LinearStep) value(L"Step Size", m_Sweep->GetStepSize(), IsStepPropReadOnly());
  if (type == LinearCount)
    list.AddNumberProp(L"Count", m_Sweep->GetCount(), Units::kNoUnits, false, IsCountPropReadOnly() ? kReadOnly : kShown);
  if (type == LogScale)
    list.AddNumberProp(L"Samples Per Decade", m_Sweep->GetSamplesPerDecade(), Units::kNoUnits, false,
                       IsSamplesPerDecadePropReadOnly() ? kReadOnly : kShown);
  return true;
}

bool CUISolutionSweep::ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* command, int tab) {
  if (!QUO_ASSERT_TEXT(m_Sweep, "0")) return false;
  bool result = false;
  bool pointsChanged = false;
  for (const PropChange& c : changes) {
    if (!c.IsChanged()) continue;
    const Property& prop = c.GetProperty();
    const AString& name = c.GetName();
    // "Name" is absent on purpose of the read-only entry: a change of it is passed over without an
    // error or an undo registration.
    if (name != L"Enabled" && name != L"Start" && name != L"Stop" && name != L"Step Size" && name != L"Count" &&
        name != L"Samples Per Decade")
      continue;
    // NaN stands for a text that is not a number. The result of PropertyNumber is not tested here
    // because "Enabled" carries a text such as "False", which must not be refused;
    // ApplySweepPropertyChange decides by name.
    double number = std::nan("");
    PropertyNumber(prop, number);
    // Registered before the outcome is known, because the call below may already alter the sweep.
    if (command) command->AddObjectToUndo(m_Sweep);
    switch (ApplySweepPropertyChange(*m_Sweep, name, prop.GetValue(), number, prop.GetCheckValue())) {
      case SweepPropertyResult::kChanged:
        result = true;
        // Enabling or disabling leaves the points as they are, so it does not mark the results.
        pointsChanged = pointsChanged || name != L"Enabled";
        break;
      case SweepPropertyResult::kRefused:
        Refuse(command, prop);
        break;
      case SweepPropertyResult::kIgnored:
        break;
    }
  }
  // New points leave the sweep's solved results out of date.
  if (pointsChanged && command) command->AddInfo(PropertyCommandInfo::k_Kind, std::make_unique<PropertyCommandInfo>(1));
  return result;
}

bool CUISolutionSweep::MatchProp(const Property& prop, int tab, PropFlagSet& flags) {
  if (!QUO_ASSERT_TEXT(m_Sweep, "0")) return false;
  const AString& name = prop.GetName();
  if (name == L"Enabled") {
    if (prop.GetCheckValue() != m_Sweep->IsEnabled()) flags.Add(PropFlag::k_Differs);
    return true;
  }
  double mine = 0;
  // Entries that are read-only here fall through to the final else and are not matched, and
  // neither is "Name".
  if (name == L"Start" && !IsStartPropReadOnly()) mine = m_Sweep->GetStartValue().GetNumberInUnits();
  else if (name == L"Stop" && !IsStopPropReadOnly()) mine = m_Sweep->GetStopValue().GetNumberInUnits();
  else if (name == L"Step Size" && !IsStepPropReadOnly()) mine = m_Sweep->GetStepSize().GetNumberInUnits();
  else if (name == L"Count" && !IsCountPropReadOnly()) mine = m_Sweep->GetCount();
  else if (name == L"Samples Per Decade" && !IsSamplesPerDecadePropReadOnly()) mine = m_Sweep->GetSamplesPerDecade();
  else return false;
  if (prop.GetNumber() != mine) flags.Add(PropFlag::k_Differs);
  return true;
}

// ---- CUISweepsContainer ------------------------------------------------------

void CUISweepsContainer::AddUISweep(CUISolutionSweep* uiSweep) {
  // Keeping null out lets DeleteUISweep and those who walk the list rely on real servers.
  if (uiSweep) m_List.push_back(uiSweep);
}

CUISolutionSweep* CUISweepsContainer::GetUISweep(const CSolutionSweep* sweep) const {
  // Compares addresses, not names, so a renamed sweep is still found.
  for (CUISolutionSweep* s : m_List)
    if (s && s->GetSweep() == sweep) return s;
  return nullptr;
}

CUISweepsContainer::List::iterator CUISweepsContainer::DeleteUISweep(List::iterator it) {
  // The end position holds no server to destroy, so it must be caught before the dereference.
  if (it == m_List.end()) return it;
  delete *it;
  // Erasing from a std::list invalidates only this position; other iterators into the list stay
  // usable.
  return m_List.erase(it);
}
