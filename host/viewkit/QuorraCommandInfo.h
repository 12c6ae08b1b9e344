// QuorraCommandInfo: the change record a command leaves for the modules.
//
// A command attaches records by number (3 boundaries, 10 geometry, 45500 data
// links, 57301/57302 datasets, ...); after the command every module's update
// and synchronise read them. A record has an info-type and a sub-type bit set
// and three lists of element IDs (new, deleted, edited). The ID -2
// (k_AllElements) stands for every element: IsEditedElement(x) is then true
// for any x.
//
//   auto info = std::make_unique<QuorraCommandInfo>(1, 0x10);
//   info->AddNewElement(boundaryID);
//   cmd.AddInfo(3, std::move(info));
//   ...
//   if (const QuorraCommandInfo* i = cmd.GetInfo(3); i && (i->GetInfoType() & 1)) ...
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/plinth/DenseIntSet.h"

class QuorraCommandInfo {
public:
  static constexpr int k_AllElements = -2;

  QuorraCommandInfo() = default;
  QuorraCommandInfo(int infoType, int infoSubType) : m_InfoType(infoType), m_InfoSubType(infoSubType) {}
  virtual ~QuorraCommandInfo() = default;

  // Bit sets. The Set* calls add bits (OR); Clear* remove them.
  int GetInfoType() const { return m_InfoType; }
  int GetInfoSubType() const { return m_InfoSubType; }
  void SetInfoTypeFlags(int bits) { m_InfoType |= bits; }
  void SetInfoSubTypeFlags(int bits) { m_InfoSubType |= bits; }
  void ClearInfoTypeFlags(int bits) { m_InfoType &= ~bits; }
  void ClearInfoSubTypeFlags(int bits) { m_InfoSubType &= ~bits; }
  bool HasInfoType(int bits) const { return (m_InfoType & bits) != 0; }
  bool HasInfoSubType(int bits) const { return (m_InfoSubType & bits) != 0; }

  // Each ID is kept once per list, in the order first added.
  void AddNewElement(int id) { m_New.AddOnce(id); }
  void AddDeletedElement(int id) { m_Deleted.AddOnce(id); }
  void AddEditedElement(int id) { m_Edited.AddOnce(id); }
  // True when the ID, or k_AllElements, is listed.
  bool IsNewElement(int id) const { return m_New.Lists(id); }
  bool IsDeletedElement(int id) const { return m_Deleted.Lists(id); }
  bool IsEditedElement(int id) const { return m_Edited.Lists(id); }
  const std::vector<int>& GetNewElements() const { return m_New.ids; }
  const std::vector<int>& GetDeletedElements() const { return m_Deleted.ids; }
  const std::vector<int>& GetEditedElements() const { return m_Edited.ids; }
  bool HasElements() const { return !m_New.ids.empty() || !m_Deleted.ids.empty() || !m_Edited.ids.empty(); }

  // Folds another record of the same number into this one: the bit sets are
  // OR-ed and the ID lists united (this record's order first). Derived records
  // that carry more data override it and call the base.
  virtual void MergeInfo(const QuorraCommandInfo& other);

  // Deep copy (used when a record is handed on to another command).
  virtual std::unique_ptr<QuorraCommandInfo> CloneInfo() const { return std::unique_ptr<QuorraCommandInfo>(new QuorraCommandInfo(*this)); }

protected:
  QuorraCommandInfo(const QuorraCommandInfo&) = default;
  QuorraCommandInfo& operator=(const QuorraCommandInfo&) = default;

private:
  // IDs in the order first added, with a set beside them so that a command
  // recording thousands of elements stays linear.
  struct IDList {
    std::vector<int> ids;
    DenseIntSet seen;
    void AddOnce(int id);
    void AddAll(const IDList& other);
    bool Lists(int id) const;
  };

  int m_InfoType = 0;
  int m_InfoSubType = 0;
  IDList m_New;
  IDList m_Deleted;
  IDList m_Edited;
};
