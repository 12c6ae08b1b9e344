// IButtonPropClient: what stands behind a button in the property grid.
//
// A property of kind PropKind::k_Button shows a button whose text the client
// gives (a material name, "Edit..."). Pressing it asks the client to let the
// user choose (a dialog, a picker); the client answers the client whose data
// is to be applied, or null when the user cancelled. The grid then runs the
// change as an undoable property command (PropChangeCommand): the servers of
// the tab take the chosen data from the property's client, undo and redo put
// the client's data back (CloneData / AssignData), and the script line
// records the client's arguments in place of a value:
//   ["NAME:<property>", <the client's arguments>...]
// which a played-back script hands to AssignFromScriptArguments.
//
//   class CColorClient : public IButtonPropClient {
//   public:
//     IButtonPropClient* OnClickButton(Property*) override {
//       if (!PickColor(m_Color)) return nullptr;     // cancelled
//       return this;
//     }
//     AString GetButtonText() const override { return m_Color; }
//     ...
//   };
//   list.AddButtonProp(L"Color", std::make_shared<CColorClient>(...), PropFlagSet{8});
//
// A server makes its clients when it lists its properties; the properties
// (and the commands that carry them) share them, so a client lives as long as
// anything that shows or undoes it.
#pragma once

#include <memory>

#include "host/plinth/AString.h"

class Property;
class ScriptArgInfo;

class IButtonPropClient {
public:
  virtual ~IButtonPropClient() = default;

  // The grid's press of the button. Forwards to OnClickButton; a client that
  // must do something around every press (whatever the user does) overrides
  // this one.
  virtual IButtonPropClient* OnButtonPressed(Property* prop) { return OnClickButton(prop); }
  // Lets the user choose. Answers the client whose data the grid applies
  // (usually this one, changed; another client is copied into this one with
  // AssignData), or null when the user cancelled: then nothing changes.
  virtual IButtonPropClient* OnClickButton(Property* prop) = 0;
  // The text shown on the button (and as the property's value).
  virtual AString GetButtonText() const = 0;

  // Whether the grid may take copies of the data (CloneData) to put back on
  // undo and redo.
  virtual bool SupportsUndoRedo() const { return false; }
  // A new client holding the same data; null when the client cannot copy.
  virtual std::unique_ptr<IButtonPropClient> CloneData() const { return nullptr; }
  // Takes over the data of another client of the same kind.
  virtual void AssignData(const IButtonPropClient* other) {}
  // Called once the property command that applies this client's data has
  // changed the servers (not on undo or redo). Nothing by default.
  virtual void OnChangeApplied(const Property& prop) {}

  // The data as script arguments: elements added to `args`, the record of the
  // property (named by it) in the recorded ChangeProperty line.
  virtual void GetScriptArguments(const Property* prop, ScriptArgInfo& args) const {}
  // Takes the data from a played-back record of the property; false when the
  // arguments are not acceptable (the playback then fails and changes nothing).
  virtual bool AssignFromScriptArguments(const Property* prop, const ScriptArgInfo& args) { return false; }

  // Property-flag bits (PropertyCommandInfo) that a change of this client's
  // data sets: which solved results it may put out of date. None by default.
  virtual int GetChangeInfoFlags() const { return 0; }
  // Whether the button can be pressed now; the grid refuses a press while it
  // is false.
  virtual bool IsButtonEnabled() const { return true; }
  // The picture drawn on the button, 0 for none (text only).
  virtual int GetButtonImageID() const { return 0; }
  // Whether the property's value shows the button's text (true) or stays
  // empty (a button that only opens a dialog).
  virtual bool ShowsButtonText() const { return true; }
};
