// CPropEditHandler: a value with a unit, edited in a dialog through an edit
// box and a unit list (a drop-down of the units of one unit kind from the
// unit table).
//
//   CPropEditHandler start(dlg.GetDlgItem(5112), dlg.GetDlgItem(5111), Units::kFrequency,
//                          project, instance, nullptr, true, false, false);
//   start.UpdatePropertyControls(Value(1e9, 825));    // edit "1", list "GHz"
//   // the user types "1.5GHz" and leaves the edit:
//   start.HandlePropertyControlEdits(nullptr);        // edit "1.5", list "GHz"
//   Value v(Units::kNoUnits);
//   if (start.GetPropertyValueFromControls(v, false)) v.GetValueText(true);   // "1.5GHz"
//
// A number typed without a unit is in the unit chosen in the list; a number
// typed with a unit of the list's kind takes that unit; an expression over
// variables is kept as typed (in the chosen unit). Choosing another unit keeps
// the number ("1.5" GHz becomes 1.5 MHz): the user says which unit the number
// is in. A number typed with a unit of another kind is taken as typed (the
// owner of the value decides whether to warn). A text that does not parse, or
// no unit chosen while the list offers units, is refused: the read answers
// false and the value is left as it was.
#pragma once

#include "host/plinth/AString.h"
#include "host/plinth/Value.h"

class CComboBox;
class CWnd;
class IDesignInstance;
class IProject;

class CPropBaseHandler {
public:
  virtual ~CPropBaseHandler() = default;
  // Shows `value` in the controls.
  virtual void UpdatePropertyControls(const Value& value) = 0;
  // Reads the controls into `value` (with `evaluate`, an expression is
  // replaced by its value); false, `value` unchanged, when they hold no
  // acceptable value.
  virtual bool GetPropertyValueFromControls(Value& value, bool evaluate) const = 0;
  // Takes what the user did in the controls (a text typed and left, a unit
  // chosen); false when the text is not acceptable (the controls keep it).
  virtual bool HandlePropertyControlEdits(void* context) = 0;
};

class CPropEditHandler : public CPropBaseHandler {
public:
  // `unitList` and `edit` are the dialog's controls (borrowed; the list is
  // filled with the units of `unitType`, a unit kind: 0 frequency, 6 time,
  // 15 no unit gives an empty list). The project, instance and module give
  // the variables an expression may name; the flags are kept for the host.
  CPropEditHandler(CWnd* unitList, CWnd* edit, int unitType, IProject* project, IDesignInstance* instance,
                   void* module, bool allowExpressions, bool readOnly, bool allowEmpty);
  CPropEditHandler(const CPropEditHandler&) = delete;
  CPropEditHandler& operator=(const CPropEditHandler&) = delete;

  void UpdatePropertyControls(const Value& value) override;
  bool GetPropertyValueFromControls(Value& value, bool evaluate) const override;
  bool HandlePropertyControlEdits(void* context) override;

  int GetUnitType() const { return m_UnitType; }
  // The unit chosen in the list (a full unit type), or -1 when none is.
  int GetSelectedUnits() const;
  CWnd* GetEdit() const { return m_Edit; }
  CWnd* GetUnitList() const { return m_UnitList; }

private:
  // The controls' value: false when the text is empty or not acceptable.
  bool ReadControls(Value& out) const;
  bool SelectUnits(int units);

  CWnd* m_UnitList;
  CComboBox* m_Combo;
  CWnd* m_Edit;
  int m_UnitType;
  IProject* m_Project;
  IDesignInstance* m_Instance;
  bool m_AllowExpressions;
};
