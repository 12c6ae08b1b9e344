// A linkable data object marking its boundary edited after a setup change.
#include "host/linkbridge/LinkableDesignData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "host/linkbridge/DataLinkCmdInfo.h"
#include "host/viewkit/QuorraCommand.h"

namespace {

// The least a command needs to be created; these tests use it only to carry records.
class NoOpCommand : public QuorraCommand {
public:
  NoOpCommand() : QuorraCommand(nullptr, nullptr) {}
  AString GetUndoString() const override { return L"Edit"; }
  AString GetScriptCommand() const override { return L"Edit"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>&) const override {}
  bool DoIt() override { return true; }
};

// Boundary data with two links (IDs 7 and 9) and one not yet numbered.
class LinkedBoundaryData : public LinkableDesignData {
public:
  LinkedBoundaryData() {
    m_Links[0].SetLinkID(7);
    m_Links[1].SetLinkID(9);
  }
  void GetLinks(std::vector<DataLink*>& links) override {
    // The pointers lead into this object's array, so they are good only while the object lives.
    for (DataLink& l : m_Links) links.push_back(&l);
  }
  std::int32_t GetSetupIDOfLink(std::int32_t) const override { return 3; }
  DataLink m_Links[3];
};

TEST(LinkableDesignData, MarkEditedBySetupChangeFollowsTheDataLinkRecord) {
  struct Case {
    const char* what;
    std::function<void(NoOpCommand&)> record;  // what the setup change left
    bool marked;
  };
  // Returns a function that puts a record with these edited IDs on a command. The inner lambda
  // holds its own copy of the list, because the parameter is gone by the time a case runs it.
  auto withEdited = [](std::vector<int> ids) {
    return [ids](NoOpCommand& c) {
      auto info = std::make_unique<DataLinkCmdInfo>(1, 4);
      for (int id : ids) info->AddEditedElement(id);
      c.AddInfo(DataLinkCmdInfo::k_InfoNumber, std::move(info));
    };
  };
  // In the second case 12 belongs to no link of the data but 9 does, so one match among the listed
  // IDs is enough.
  const Case cases[] = {
      {"no data-link record", [](NoOpCommand&) {}, false},
      {"a link of the data edited", withEdited({12, 9}), true},
      {"every element edited", withEdited({QuorraCommandInfo::k_AllElements}), true},
      {"only other links edited", withEdited({8, 12}), false},
      {"the unnumbered link's ID is no link", withEdited({id::invalidID}), false},
      {"links only deleted, not edited",
       [](NoOpCommand& c) {
         // Link 7 does belong to the data, but it is listed as deleted, and only edited entries
         // count.
         auto info = std::make_unique<DataLinkCmdInfo>(1, 8);
         info->AddDeletedElement(7);
         c.AddInfo(DataLinkCmdInfo::k_InfoNumber, std::move(info));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NoOpCommand cmd;
    c.record(cmd);
    LinkedBoundaryData data;
    // Starts with other bits set, so the checks below can tell adding flags from overwriting them:
    // 2 with 1 gives 3, and 0x10 with 4 gives 0x14.
    QuorraCommandInfo boundaryInfo(2, 0x10);
    EXPECT_EQ(data.MarkEditedBySetupChange(&cmd, &boundaryInfo, 41), c.marked);
    // Marking twice lists the boundary once.
    EXPECT_EQ(data.MarkEditedBySetupChange(&cmd, &boundaryInfo, 41), c.marked);
    if (c.marked) {
      EXPECT_EQ(boundaryInfo.GetInfoType(), 3);
      EXPECT_EQ(boundaryInfo.GetInfoSubType(), 0x14);
      EXPECT_EQ(boundaryInfo.GetEditedElements(), std::vector<int>{41});
    } else {
      // When nothing matches, the boundary record must keep the exact values it was built with.
      EXPECT_EQ(boundaryInfo.GetInfoType(), 2);
      EXPECT_EQ(boundaryInfo.GetInfoSubType(), 0x10);
      EXPECT_TRUE(boundaryInfo.GetEditedElements().empty());
    }
  }
  // Data whose links are all still unnumbered has no ID to match: only the
  // record of every element edited reaches it.
  struct UnnumberedData : LinkedBoundaryData {
    UnnumberedData() {
      // Runs after the base constructor and so clears the IDs 7 and 9 that it assigned.
      for (DataLink& l : m_Links) l.SetLinkID(id::invalidID);
    }
  };
  for (const bool everything : {true, false}) {
    SCOPED_TRACE(everything ? "every element edited" : "one other link edited");
    NoOpCommand cmd;
    // In the second round the record lists link 8, which this data does not have.
    withEdited({everything ? QuorraCommandInfo::k_AllElements : 8})(cmd);
    UnnumberedData unnumbered;
    QuorraCommandInfo boundaryInfo(2, 0x10);
    // The expected answer is the loop variable itself: true for the record of every element, false
    // for the single foreign link.
    EXPECT_EQ(unnumbered.MarkEditedBySetupChange(&cmd, &boundaryInfo, 41), everything);
    EXPECT_EQ(boundaryInfo.GetEditedElements(), everything ? std::vector<int>{41} : std::vector<int>{});
  }

  LinkedBoundaryData data;
  QuorraCommandInfo info;
  // Without a command there is no record to look in, so the valid boundary record does not help.
  EXPECT_FALSE(data.MarkEditedBySetupChange(nullptr, &info, 1));
  NoOpCommand cmd;
  // Link 7 is listed and would match, so the false answer below comes from the absent boundary
  // record alone.
  withEdited({7})(cmd);
  EXPECT_FALSE(data.MarkEditedBySetupChange(&cmd, nullptr, 1));
}

}  // namespace
