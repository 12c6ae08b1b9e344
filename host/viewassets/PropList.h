// Property lists: what the desktop's property grid shows for the selected
// items, and the changes the user makes there.
//
// A property server (IPropServer, PropServer.h) fills a PropList with its
// properties; the user's edits come back as PropChange records, each marked
// changed (PropChange::k_Changed, bit 0x8000) or not.
//
//   PropList list;
//   list.AddTextProp(L"Name", L"Port1", PropFlagSet{8});
//   list.AddTextProp(L"Type", L"Wave Port", PropFlagSet{3, 8});   // read-only
//   list.AddNumberProp(L"Passes", 6, 90, true, PropFlagSet{8});
//   list.ChangeProp(L"Passes", L"8");
//   list.AddButtonProp(L"Material", std::make_shared<CMaterialClient>(...), PropFlagSet{8});
//
// Clients: a button property carries its IButtonPropClient (ButtonPropClient.h),
// shared by every copy of the property; the other kinds may carry an opaque
// pointer of their server's (GetClient), which the grid only passes along.
#pragma once

#include <bitset>
#include <initializer_list>
#include <memory>
#include <vector>

#include "host/plinth/AString.h"

// A set of enumerators below N, as bits.
template <class E, int N>
class EnumSet_T {
public:
  EnumSet_T() = default;
  EnumSet_T(std::initializer_list<int> members) {
    for (int m : members) Add(m);
  }
  void Add(int member) {
    if (member >= 0 && member < N) m_Bits.set(static_cast<size_t>(member));
  }
  void Add(E member) { Add(static_cast<int>(member)); }
  void Remove(int member) {
    if (member >= 0 && member < N) m_Bits.reset(static_cast<size_t>(member));
  }
  void Remove(E member) { Remove(static_cast<int>(member)); }
  bool Contains(int member) const { return member >= 0 && member < N && m_Bits.test(static_cast<size_t>(member)); }
  bool Contains(E member) const { return Contains(static_cast<int>(member)); }
  bool IsEmpty() const { return m_Bits.none(); }
  // Bit i of the word is member i.
  unsigned long GetBits() const { return m_Bits.to_ulong(); }
  friend bool operator==(const EnumSet_T&, const EnumSet_T&) = default;

private:
  std::bitset<N> m_Bits;
};

// Property flags (members of a PropFlagSet).
enum class PropFlag : int {
  k_ReadOnly = 3,  // shown, not editable
  k_Visible = 8,   // an ordinary shown property
  k_Differs = 15,  // several servers hold different values (MatchProp)
};
using PropFlagSet = EnumSet_T<PropFlag, 24>;

enum class PropKind { k_Text, k_Checkbox, k_Number, k_Menu, k_Button };

class IButtonPropClient;

class Property {
public:
  Property() = default;
  Property(const AString& name, PropKind kind, const AString& value, const PropFlagSet& flags, void* client = nullptr)
      : m_Name(name), m_Kind(kind), m_Value(value), m_Flags(flags), m_Client(client) {}

  const AString& GetName() const { return m_Name; }
  PropKind GetKind() const { return m_Kind; }
  // The value as the grid shows it ("Port1", "True", "2.9", "1GHz").
  const AString& GetValue() const { return m_Value; }
  void SetValue(const AString& value) { m_Value = value; }
  // A check box's value (a text "True"/"1" counts as checked).
  bool GetCheckValue() const;
  // The leading number of the value ("2.9" -> 2.9, "1.5GHz" -> 1.5), 0 when none.
  double GetNumber() const;
  // The unit part of a number's value ("1.5GHz" -> "GHz"), else the unit given.
  AString GetUnit() const;
  void SetUnit(const AString& unit) { m_Unit = unit; }
  int GetUnitType() const { return m_UnitType; }
  void SetUnitType(int type) { m_UnitType = type; }
  // AddNumberProp's switch (kept for the grid).
  bool GetSwitch() const { return m_Switch; }
  void SetSwitch(bool on) { m_Switch = on; }
  // A menu property's choices.
  const std::vector<AString>& GetChoices() const { return m_Choices; }
  void SetChoices(std::vector<AString> choices) { m_Choices = std::move(choices); }
  const PropFlagSet& GetFlags() const { return m_Flags; }
  PropFlagSet& GetFlags() { return m_Flags; }
  bool IsReadOnly() const { return m_Flags.Contains(PropFlag::k_ReadOnly); }
  // The server's own pointer for a property of another kind than button
  // (null for a button: see GetButtonClient).
  void* GetClient() const { return m_Client; }
  // A button property's client (null for the other kinds, or none given).
  IButtonPropClient* GetButtonClient() const { return m_ButtonClient.get(); }
  const std::shared_ptr<IButtonPropClient>& GetSharedButtonClient() const { return m_ButtonClient; }
  // Makes the property a button carrying `client`.
  void SetButtonClient(std::shared_ptr<IButtonPropClient> client);

private:
  AString m_Name;
  PropKind m_Kind = PropKind::k_Text;
  AString m_Value;
  AString m_Unit;
  int m_UnitType = 0;
  bool m_Switch = false;
  std::vector<AString> m_Choices;
  PropFlagSet m_Flags;
  void* m_Client = nullptr;
  std::shared_ptr<IButtonPropClient> m_ButtonClient;
};

// One edited property as it comes back from the grid.
class PropChange {
public:
  static constexpr int k_Changed = 0x8000;
  PropChange() = default;
  PropChange(const Property& prop, int flags) : m_Prop(prop), m_Flags(flags) {}
  const Property& GetProperty() const { return m_Prop; }
  const AString& GetName() const { return m_Prop.GetName(); }
  int GetFlags() const { return m_Flags; }
  bool IsChanged() const { return (m_Flags & k_Changed) != 0; }
  // For a pressed button: a copy of its client's data from before the press
  // (CloneData), which undo puts back. Null when the client makes no copies.
  const std::shared_ptr<const IButtonPropClient>& GetPreviousButtonData() const { return m_PreviousButtonData; }
  void SetPreviousButtonData(std::shared_ptr<const IButtonPropClient> data) { m_PreviousButtonData = std::move(data); }

private:
  Property m_Prop;
  int m_Flags = 0;
  std::shared_ptr<const IButtonPropClient> m_PreviousButtonData;
};

class PropList {
public:
  // `undoableState` is carried for the servers that fill the list.
  explicit PropList(int undoableState = 0) : m_UndoableState(undoableState) {}
  int GetUndoableState() const { return m_UndoableState; }

  Property& AddTextProp(const AString& name, const AString& value, const PropFlagSet& flags, void* client = nullptr);
  Property& AddCheckboxProp(const AString& name, bool value, const PropFlagSet& flags, void* client = nullptr);
  // A number with a unit type (values shown without unit).
  Property& AddNumberProp(const AString& name, double value, int unitType, bool on, const PropFlagSet& flags,
                          void* client = nullptr);
  // A number with a unit text ("GHz"); the value shows as "<number><unit>".
  Property& AddNumberProp(const AString& name, double value, const AString& unit, bool on, const PropFlagSet& flags,
                          void* client = nullptr);
  Property& AddMenuProp(const AString& name, const std::vector<AString>& choices, const AString& selected,
                        const PropFlagSet& flags, void* client = nullptr);
  // A button: its value is the client's button text (empty when the client
  // shows none, or without a client, which leaves the button inert).
  Property& AddButtonProp(const AString& name, std::shared_ptr<IButtonPropClient> client, const PropFlagSet& flags);
  // A copy of a property as it stands (any kind, with its client).
  Property& AddProp(const Property& prop);

  // The first property of that name (exact), or null.
  Property* Find(const AString& name);
  const Property* Find(const AString& name) const;
  // Sets a property's value text; false when there is none of that name.
  bool ChangeProp(const AString& name, const AString& value);
  bool RemoveProp(const AString& name);
  void Clear() { m_Props.clear(); }

  size_t size() const { return m_Props.size(); }
  bool empty() const { return m_Props.empty(); }
  const Property& operator[](size_t i) const { return m_Props[i]; }
  std::vector<Property>::const_iterator begin() const { return m_Props.begin(); }
  std::vector<Property>::const_iterator end() const { return m_Props.end(); }
  std::vector<AString> GetNames() const;

private:
  std::vector<Property> m_Props;
  int m_UndoableState;
};

// The shortest text that reads back as `value` (C locale).
AString FormatPropNumber(double value);
