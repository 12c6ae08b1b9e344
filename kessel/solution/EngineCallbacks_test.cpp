// Engine callbacks, end messages and sim links, in process (no engine).
#include "host/linkbridge/DataLinkCBPipe.h"
#include "host/plinth/Assert.h"
#include "host/servicekit/DataLink.h"
#include "kessel/solution/testing/RunTestSupport.h"

namespace runtest {
namespace {

// Plays the requester's end of a data link. What the run tells it goes as text into a log the test
// owns, so a test can compare the exact order of calls and see who deleted the pipe. The log must
// outlive the pipe, because the destructor still writes to it. The two questions a run may ask,
// whether the caller is accepted and why the request failed, are answered from the public members
// and leave no entry.
class RecordingPipe : public DataLinkCBPipe {
public:
  // The partner path decides whether the run treats the requester as another application: a .kproj
  // partner hears no progress, the default .xpj one does.
  explicit RecordingPipe(std::vector<AString>* log, AString partner = L"/p/other.xpj") : m_Log(log) {
    m_Request.partnerProjectPath = partner;
  }
  ~RecordingPipe() override { m_Log->push_back(L"deleted"); }
  const DataLinkRequest* GetLinkRequest() const override { return &m_Request; }
  // Logs the code and drops the text, so expectations read like "done 8" whatever text came with
  // it.
  void SimLinkDone(int code, const AString&) override { m_Log->push_back(L"done " + AString(code)); }
  void SimLinkRequestFailed(const AString& text) override { m_Log->push_back(L"failed " + text); }
  void SetProgress(double f) override { m_Log->push_back(L"progress " + AString::FromDouble(f)); }
  void SetMinorMessage(const AString& t) override { m_Log->push_back(L"minor " + t); }
  bool ValidateCaller(const AString&) override { return accept; }
  AString GetErrorMsgForSimLinkRequest() const override { return reason; }
  bool accept = true;
  AString reason;

private:
  std::vector<AString>* m_Log;
  DataLinkRequest m_Request;
};

// A run tracked by the manager without an engine (Simulate is not called):
// the callbacks are exercised directly.
class Callbacks : public RunFixture {
protected:
  // The cast relies on the fixture's manager making TestRun objects. The running status is set by
  // hand because no engine starts. The member is overwritten, so a test that calls this in a loop
  // must delete the previous run first.
  TestRun* NewRun() {
    run = static_cast<TestRun*>(manager->CreateEngineRun());
    run->SetDesignInstance(instance);
    run->SetRunStatus(kRunRunning);
    return run;
  }
  // The run goes before the fixture takes down what it refers to. A test that deletes its run
  // itself must set the pointer to null, or it would be deleted twice here.
  void TearDown() override {
    delete run;
    RunFixture::TearDown();
  }
  // The message carries its text directly, with zeros where a numbered message such as 30000/197
  // below has its numbers.
  AString Packed(const AString& text, int severity = QuorraMessage::k_Error) {
    QuorraMessage m(severity, 0, 0, 0, 4, AString(), AString(), false);
    m.SetMessageText(text);
    return m.Pack();
  }
  // Pipes may outlive a test's body (the run goes in TearDown): their log too.
  std::vector<AString> log;
  TestRun* run = nullptr;
};

TEST_F(Callbacks, MessagesFromThisAndOtherMachines) {
  NewRun();
  // This name counts as the desktop's own machine, so the error text below gets no "Machine ... :"
  // prefix, unlike the one from host1.
  run->SetRemoteEngineName(L"Local Machine");
  run->callbacks.DoSendQuorraMessage(Packed(L"mesh too coarse"));
  EXPECT_EQ(run->GetErrorText(), L"mesh too coarse");
  ASSERT_EQ(app.GetMessageManager()->GetMessageWindow().size(), 1u);
  EXPECT_EQ(app.GetMessageManager()->GetMessageWindow()[0].message.GetMessageText(), L"mesh too coarse");
  // Notes and warnings are posted, but are no reason for the run to fail:
  // the error text stays the error's.
  run->callbacks.DoSendQuorraMessage(Packed(L"Setup1 : Sweep1 solved at 2e+09 Hz.", QuorraMessage::k_Note));
  run->callbacks.DoSendQuorraMessage(Packed(L"the mesh is coarse", QuorraMessage::k_Warning));
  EXPECT_EQ(run->GetErrorText(), L"mesh too coarse");
  EXPECT_EQ(app.GetMessageManager()->GetMessageWindow().size(), 3u);

  run->SetRemoteEngineName(L"host1");
  run->callbacks.DoSendQuorraMessage(Packed(L"out of memory", QuorraMessage::k_Fatal));
  EXPECT_EQ(run->GetErrorText(), L"Machine host1 : out of memory");
  auto remote = Posted(30000, 130);
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_EQ(remote[0].message.GetSeverity(), QuorraMessage::k_Error);  // a fatal one shown as an error
  EXPECT_EQ(remote[0].message.GetArg(0), L"out of memory");
  EXPECT_EQ(remote[0].message.GetArg(1), L"host1");
  EXPECT_EQ(remote[0].message.GetContextText(), L"Design Board");

  // A damaged message is still reported, as what it is.
  run->SetRemoteEngineName(L"");
  run->callbacks.DoSendQuorraMessage(L"not a message {");
  // Only part of the text is checked; Find answers a position, so 0 or more means found.
  EXPECT_GE(run->GetErrorText().Find(L"could not be read"), 0);

  // Asking for a text packs it into the message.
  QuorraMessage q(QuorraMessage::k_Error, 30000, 197, 0, 6, AString(), AString(), false);
  q.AddArg(L"Board", 0);
  q.AddArg(L"why", 1);
  AString packed = q.Pack();
  run->callbacks.DoGetQuorraMessageText(packed);
  QuorraMessage back;
  ASSERT_EQ(back.Unpack(packed), 0);
  // The expected text is formatted from the unpacked original by the same manager, so the test
  // does not depend on the wording of 30000/197.
  EXPECT_EQ(back.GetMessageText(), app.GetMessageManager()->FormatQuorraMessage(q));
}

TEST_F(Callbacks, ProgressAndMajorTextReachTheDisplayAndOtherApplications) {
  NewRun();
  run->AddSimLinkCB(new RecordingPipe(&log));                    // another application
  run->AddSimLinkCB(new RecordingPipe(&log, L"/p/same.kproj"));  // this application: not told
  run->callbacks.DoSetProgress(0.25);
  run->callbacks.DoSetMajorMessage(L"Adaptive pass 2");
  EXPECT_EQ(run->GetProgressDisplay().GetProgressValue(), 0.25);
  EXPECT_EQ(run->GetProgressDisplay().GetMajorText(), L"Runs - Board - Adaptive pass 2");
  EXPECT_TRUE(run->GetEngineActivity());
  // Both pipes write to the same log, so a report to the .kproj pipe would show up here as a
  // second entry.
  EXPECT_EQ(log, (std::vector<AString>{L"progress 0.25", L"minor Runs - Board - Adaptive pass 2"}));
  // Once the request counts as returned, the run deletes its pipes when TearDown deletes it.
  // Without this it would report the requests as failed and leave the pipes undeleted.
  run->SetSimLinkRequestReturnedToTarget();
}

TEST_F(Callbacks, DoneIsHeldBackWhileALinkRequestHasNotReturned) {
  NewRun();
  run->AddSimLinkCB(new RecordingPipe(&log));
  EXPECT_EQ(run->callbacks.DoSimulationDone(0), 1);
  EXPECT_EQ(run->GetRunStatus(), kRunRunning);
  EXPECT_FALSE(run->IsFinished());

  // Returned: the end goes through; the link client hears the status.
  run->SetSimLinkRequestReturnedToTarget();
  EXPECT_EQ(run->callbacks.DoSimulationDone(0), 0);
  EXPECT_EQ(run->GetRunStatus(), kRunDone);
  // A single entry also proves that the refused first call told the pipe nothing, and that the
  // pipe is still alive after the end.
  EXPECT_EQ(log, (std::vector<AString>{L"done 8"}));
}

TEST_F(Callbacks, EngineCodesInProcess) {
  // One engine end code and what must follow from it: the run's status, error code and error text,
  // and the code the link's requester hears.
  struct Case {
    int code;
    bool abortedBefore;
    RunStatusType status;
    int errorCode;
    AString errorText;
    int linkCode;
  };
  // A good end clears the earlier error text, a failing code keeps it and becomes the error code,
  // and 13 writes its own text. Codes 0 and 27 both leave the run done but reach the requester as
  // 8 and 12.
  const Case cases[] = {
      {0, false, kRunDone, 0, L"", 8},
      {0, true, kRunStoppedByUser, 0, L"old text", 10},  // the abort's text stays
      {13, false, kRunStoppedByUser, 0, L"Simulation terminated by user.", 10},  // why it ended
      {22, false, kRunFailed, 22, L"old text", 11},
      {23, false, kRunFailed, 23, L"old text", 11},
      {27, false, kRunDone, 0, L"", 12},
      {5, false, kRunEngineError, 5, L"old text", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    NewRun();
    // Hides the fixture's log so that the first and last entries belong to this case alone. The
    // run, and with it the pipe, is deleted below before this log goes out of scope.
    std::vector<AString> log;
    run->AddSimLinkCB(new RecordingPipe(&log));
    // Needed before the end is reported, or DoSimulationDone would answer 1 and change nothing.
    run->SetSimLinkRequestReturnedToTarget();
    run->SetErrorText(L"old text");
    if (c.abortedBefore) run->SetAbortedStatus();
    EXPECT_EQ(run->callbacks.DoSimulationDone(c.code), 0);
    EXPECT_EQ(run->GetRunStatus(), c.status);
    EXPECT_EQ(run->GetErrorCode(), c.errorCode);
    EXPECT_EQ(run->GetErrorText(), c.errorText);
    EXPECT_EQ(log.front(), L"done " + AString(c.linkCode));
    delete run;
    run = nullptr;
    EXPECT_EQ(log.back(), L"deleted");  // a returned request's pipe goes with the run
  }
}

TEST_F(Callbacks, EndOfRunMessages) {
  struct Case {
    RunStatusType status;
    bool special;
    int number, help, severity;
    bool failure;
  };
  // The last column says whether the message is still posted when only failures are wanted. It
  // does not follow the severity: a run stopped by the user posts an error but is no failure,
  // while a special completion posts a note and is one.
  const Case cases[] = {
      {kRunDone, false, 10134, 5156, QuorraMessage::k_Note, false},
      {kRunWaiting, false, 10134, 5156, QuorraMessage::k_Note, false},
      {kRunStoppedByUser, false, 10133, 5155, QuorraMessage::k_Error, false},
      {kRunEngineError, false, 10132, 5154, QuorraMessage::k_Error, true},
      {kRunFailed, false, 10131, 5153, QuorraMessage::k_Error, true},
      {kRunEngineLost, false, 10130, 5152, QuorraMessage::k_Error, true},
      {kRunNotResponding, false, 10130, 5152, QuorraMessage::k_Error, true},
      {kRunDone, true, 10184, 5162, QuorraMessage::k_Note, true},
  };
  for (const Case& c : cases) {
    for (bool failuresOnly : {false, true}) {
      SCOPED_TRACE(std::to_string(c.status) + (failuresOnly ? " failures only" : ""));
      // Without this, messages of the previous pass with the same number would be counted again.
      app.GetMessageManager()->ClearMessageWindow();
      NewRun();
      run->SetRunStatus(c.status);
      run->SetSpecialCompletion(c.special);
      run->SetFailuresOnly(failuresOnly);
      run->SetRemoteEngineName(failuresOnly ? L"host7" : L"");
      run->PostEndOfRunMessage();
      auto posted = Posted(5, c.number);
      // For example, kRunStoppedByUser posts 10133 once in the first pass and nothing in the
      // failures-only pass.
      ASSERT_EQ(posted.size(), (failuresOnly && !c.failure) ? 0u : 1u);
      if (!posted.empty()) {
        EXPECT_EQ(posted[0].message.GetHelpId(), c.help);
        EXPECT_EQ(posted[0].message.GetSeverity(), c.severity);
        EXPECT_EQ(posted[0].message.GetCategory(), 4);
        EXPECT_EQ(posted[0].message.GetArg(0), failuresOnly ? L"host7" : L"Local Machine");
      }
      delete run;
      run = nullptr;
    }
  }
}

TEST_F(Callbacks, SimLinksOfARun) {
  NewRun();
  auto* a = new RecordingPipe(&log);
  auto* b = new RecordingPipe(&log);
  run->AddSimLinkCB(a);
  run->AddSimLinkCB(b);
  AString text;
  auto* c = new RecordingPipe(&log);
  EXPECT_FALSE(run->SimulateLink(text, c));  // two already: refused, both kept
  // A refused pipe stays with the caller, so the test deletes it; that is the first "deleted" in
  // the log.
  delete c;
  std::vector<DataLinkCBPipe*> pipes;
  run->GetSimLinkCBs(pipes);
  EXPECT_EQ(pipes.size(), 2u);
  // Not returned: destroying the run tells both that the request failed.
  IgnoreAllAsserts_G(true);
  run->SetErrorText(L"engine gone");
  delete run;
  run = nullptr;
  IgnoreAllAsserts_G(false);
  // The requests fail with the run's error text, and no further "deleted" appears: pipes not yet
  // returned are not the run's to delete, so the test does it below.
  EXPECT_EQ(log, (std::vector<AString>{L"deleted", L"failed engine gone", L"failed engine gone"}));
  delete a;
  delete b;
}

TEST_F(Callbacks, ValidateLinkRefusesALinkToTheRunningSolutionItself) {
  NewRun();
  run->SetKeys({SolutionVariationKey(1, L"", -1, -1)});
  design->GetSolutionManager()->AddSolution(L"Setup1 : LastAdaptive", 26, 1);
  // Packs a default link with its three partner fields replaced and the other items cloned, so the
  // block keeps the fields a link writes itself.
  auto packedLink = [&](const AString& project, const AString& designName, const AString& solution) {
    DataLink link;
    io::CBlock b(L"DataLink");
    link.DoDataExchange(b, false, nullptr, false);
    // The partner fields as the host stores them.
    io::CBlock edited(L"DataLink");
    for (const auto& item : b) {
      const AString& n = item->GetName();
      if (n == L"Project") edited << io::CBlock_named_value(n, io::CBlock_value(project));
      else if (n == L"Design") edited << io::CBlock_named_value(n, io::CBlock_value(designName));
      else if (n == L"Soln") edited << io::CBlock_named_value(n, io::CBlock_value(solution));
      else edited.Append(item->Clone());
    }
    return edited.Pack();
  };
  const AString own = AString::FromUtf8((root / "project" / "Runs.kproj").string());
  // The flag is carried from call to call and enters each one with the opposite of the expected
  // answer, so a call that left it untouched would be noticed.
  bool valid = true;
  // The design is called Board; the lower-case name must still be recognised as the same design.
  run->callbacks.DoValidateLink(packedLink(own, L"board", L"Setup1 : LastAdaptive"), valid);
  EXPECT_FALSE(valid);
  run->callbacks.DoValidateLink(packedLink(own, L"Other", L"Setup1 : LastAdaptive"), valid);
  EXPECT_TRUE(valid);
  // A project name that is no file name as it stands: its file is where
  // saving put it, and a link to that file is a link to itself.
  project->SetName(L"Runs/50%");
  ASSERT_TRUE(project->SaveProject());
  // The slash becomes %2F and the percent sign %25, so Runs/50% is saved as Runs%2F50%25.kproj.
  const fs::path saved = root / "project" / "Runs%2F50%25.kproj";
  ASSERT_TRUE(fs::is_regular_file(saved));
  const AString savedPath = AString::FromUtf8(saved.string());
  run->callbacks.DoValidateLink(packedLink(savedPath, L"Board", L"Setup1 : LastAdaptive"), valid);
  EXPECT_FALSE(valid);
  run->callbacks.DoValidateLink(packedLink(own, L"Board", L"Setup1 : LastAdaptive"), valid);
  EXPECT_TRUE(valid);  // the old file is another project's now
  project->SetName(L"Runs");
  auto* refusing = new RecordingPipe(&log);
  refusing->accept = false;
  run->AddSimLinkCB(refusing);
  // A link to design Other was accepted above, so the refusal here can come only from the pipe.
  run->callbacks.DoValidateLink(packedLink(own, L"Other", L"x"), valid);
  EXPECT_FALSE(valid);
  run->SetSimLinkRequestReturnedToTarget();
}

TEST_F(Callbacks, NonBlockSimLinkJoinsStartsOrFails) {
  // No run of the setup and the engine manager makes none: 547, 30000/197, pipe deleted.
  manager->makeRuns = false;
  // Starts at a value that is not the invalid id, so the check below shows that the command reset
  // it.
  long runID = 99;
  auto* pipe = new RecordingPipe(&log);
  pipe->reason = L"";
  auto cmd = std::make_unique<NonBlockSimLinkCmd>(instance, L"Setup1", pipe, runID, true);
  // The command moves into the project, so its error is read through this pointer; that relies on
  // the project keeping a failed command alive.
  NonBlockSimLinkCmd* raw = cmd.get();
  EXPECT_FALSE(project->ExecuteCommand(std::move(cmd)));
  EXPECT_EQ(raw->GetErrorCode(), kCmdSimulationNotStarted);
  EXPECT_GE(raw->GetErrorText().Find(L"Failed to start simulation."), 0) << raw->GetErrorText().ToUtf8();
  EXPECT_EQ(runID, id::invalidID);
  EXPECT_EQ(log, (std::vector<AString>{L"deleted"}));
  manager->makeRuns = true;

  // The manager refuses the new run: the pipe goes back to the command,
  // which deletes it once (the refused run does not hold it as well).
  log.clear();
  manager->refuseRuns = true;
  auto refused = std::make_unique<NonBlockSimLinkCmd>(instance, L"Setup1", new RecordingPipe(&log), runID, true);
  EXPECT_FALSE(project->ExecuteCommand(std::move(refused)));
  EXPECT_EQ(log, (std::vector<AString>{L"deleted"}));
  manager->refuseRuns = false;

  // A run of the setup is going: the request joins it and is marked returned.
  SetEngineExtraArguments({"--hang-after", "1"});
  // The run must still be going when the next command arrives, or there would be nothing to join.
  const long running = Start({L"Setup1"});
  log.clear();
  auto join = std::make_unique<NonBlockSimLinkCmd>(instance, L"Setup1", new RecordingPipe(&log), runID, true);
  EXPECT_TRUE(project->ExecuteCommand(std::move(join)));
  EXPECT_EQ(runID, running);
  auto* joined = dynamic_cast<EMEngineRun*>(manager->FindEngineRun(running));
  ASSERT_NE(joined, nullptr);
  EXPECT_TRUE(joined->HasSimLinkCB());
  EXPECT_TRUE(joined->IsSimLinkRequestReturnedToTarget());
  manager->AbortSimulations(running);
  // The abort reaches the requester as 10, the code for a run stopped by the user, and the
  // returned pipe is then deleted with the run.
  EXPECT_EQ(log, (std::vector<AString>{L"done 10", L"deleted"}));
}

TEST_F(Callbacks, RestrictedPumpHandlesOnlyPaintTimerAndEngineRecords) {
  std::vector<unsigned> handled;
  CMessagePump& pump = CMessagePump::Get();
  for (unsigned kind : {0x0200u, WM_ENGINE_RECORD, WM_TIMER, 0x0100u, WM_PAINT})
    pump.PostMessage(kind, [&handled, kind] { handled.push_back(kind); }, this);
  desktop.SetAllowsFullMessagePump(false);
  manager->HandleWindowMessages();
  // Paint comes first although it was posted last; the record and the timer keep their posting
  // order. 0x0200 and 0x0100 stay queued.
  EXPECT_EQ(handled, (std::vector<unsigned>{WM_PAINT, WM_ENGINE_RECORD, WM_TIMER}));
  desktop.SetAllowsFullMessagePump(true);
  manager->HandleWindowMessages();
  // The two messages held back were kept, not dropped: 3 handled before and 2 now.
  EXPECT_EQ(handled.size(), 5u);
  // The handlers refer to the local vector, so none may stay queued after the test returns, even
  // if an expectation failed.
  pump.RemoveMessagesOf(this);
}

}  // namespace
}  // namespace runtest
