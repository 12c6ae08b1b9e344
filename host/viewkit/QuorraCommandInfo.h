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
  void AddNewElement(int id) { AddOnce(m_New, id); }
  void AddDeletedElement(int id) { AddOnce(m_Deleted, id); }
  void AddEditedElement(int id) { AddOnce(m_Edited, id); }
  // True when the ID, or k_AllElements, is listed.
  bool IsNewElement(int id) const { return Lists(m_New, id); }
  bool IsDeletedElement(int id) const { return Lists(m_Deleted, id); }
  bool IsEditedElement(int id) const { return Lists(m_Edited, id); }
  const std::vector<int>& GetNewElements() const { return m_New; }
  const std::vector<int>& GetDeletedElements() const { return m_Deleted; }
  const std::vector<int>& GetEditedElements() const { return m_Edited; }
  bool HasElements() const { return !m_New.empty() || !m_Deleted.empty() || !m_Edited.empty(); }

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
  static void AddOnce(std::vector<int>& list, int id);
  static bool Lists(const std::vector<int>& list, int id);

  int m_InfoType = 0;
  int m_InfoSubType = 0;
  std::vector<int> m_New;
  std::vector<int> m_Deleted;
  std::vector<int> m_Edited;
};
