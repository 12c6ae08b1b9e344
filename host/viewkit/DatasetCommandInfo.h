// DatasetCommandInfo: the change record of a command that edited datasets,
// attached under id::kProjectDataset (57301) or id::kDesignDataset (57302).
//
//   auto info = std::make_unique<DatasetCommandInfo>();
//   info->AddEditedDataset(L"ds_loss");
//   cmd.AddInfo(id::kDesignDataset, std::move(info));
#pragma once

#include <set>

#include "host/plinth/AString.h"
#include "host/viewkit/QuorraCommandInfo.h"

class DatasetCommandInfo : public QuorraCommandInfo {
public:
  DatasetCommandInfo() : QuorraCommandInfo(1, 0) {}
  void AddEditedDataset(const AString& name) { m_Edited.insert(name); }
  bool IsAnyDatasetEdited() const { return !m_Edited.empty(); }
  // Dataset names match exactly.
  bool IsDatasetEdited(const AString& name) const { return m_Edited.count(name) != 0; }
  const std::set<AString>& GetEditedDatasets() const { return m_Edited; }

  void MergeInfo(const QuorraCommandInfo& other) override {
    QuorraCommandInfo::MergeInfo(other);
    if (auto d = dynamic_cast<const DatasetCommandInfo*>(&other)) m_Edited.insert(d->m_Edited.begin(), d->m_Edited.end());
  }
  std::unique_ptr<QuorraCommandInfo> CloneInfo() const override {
    return std::unique_ptr<QuorraCommandInfo>(new DatasetCommandInfo(*this));
  }

protected:
  DatasetCommandInfo(const DatasetCommandInfo&) = default;

private:
  std::set<AString> m_Edited;
};
