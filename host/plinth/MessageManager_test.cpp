/*
 * Checks messages from a single argument list up to the manager that formats, posts and asks. Each
 * test builds its own messages and, where it needs one, its own manager, so window, queue and
 * handlers start empty. The library registrations go through free functions instead and are not
 * undone here, so the tests use library numbers of their own. Much of the checking concerns what a
 * refused or empty call leaves behind.
 */
#include "host/plinth/MessageManager.h"

#include <gtest/gtest.h>

#include "host/plinth/QuorraMessage.h"

namespace {

// Each argument goes in at its position in the list, so args[0] is what {0} in a catalogue text
// refers to.
QuorraMessage Msg(int severity, int library, int number, std::vector<AString> args = {}, AString context = {}) {
  QuorraMessage m(severity, library, number, 0, 6, context, L"", false);
  for (size_t i = 0; i < args.size(); ++i) m.AddArg(args[i], static_cast<int>(i));
  return m;
}

TEST(ArgumentManager, SetsByIndexPaddingAndRefusesOutOfRange) {
  QuorraMessage m;
  // Setting index 1 on an empty message makes two arguments, with the gap at index 0 filled by an
  // empty text.
  EXPECT_TRUE(m.AddArg(L"second", 1));
  ASSERT_EQ(m.GetNumArgs(), 2);
  EXPECT_EQ(m.GetArg(0), L"");
  EXPECT_EQ(m.GetArg(1), L"second");
  // This overwrites the padded slot and inserts nothing, so "second" stays at index 1.
  EXPECT_TRUE(m.AddArg(L"first", 0));
  EXPECT_TRUE(m.AddArg(7, 2));
  EXPECT_TRUE(m.AddArg(0.1, 3));
  EXPECT_EQ(m.GetArgs(), (std::vector<AString>{L"first", L"second", L"7", L"0.1"}));
  EXPECT_FALSE(m.AddArg(L"x", -1));
  // One past the highest index is refused without padding the list up to it, which is why the
  // count below is still 4.
  EXPECT_FALSE(m.AddArg(L"x", ArgumentManager::k_MaxArgIndex + 1));
  EXPECT_EQ(m.GetNumArgs(), 4);
  EXPECT_EQ(m.GetArg(99), L"");
}

TEST(QuorraMessage, BlockFormRoundTripsThroughPackedText) {
  // The texts carry quotes, a line break and braces because the packed form itself uses quotes and
  // line ends as its marks. Argument 1 is skipped below so that a padded, empty argument has to
  // survive the trip too.
  QuorraMessage m(QuorraMessage::k_Fatal, 30000, 130, 12, 4, L"Design {0} 'A'", L"detail\nline", true);
  m.AddArg(L"{1} is not expanded twice", 0);
  m.AddArg(L"M\u00e4chine", 2);
  m.SetMessageText(L"already formatted");
  AString packed = m.Pack();
  QuorraMessage back;
  ASSERT_EQ(back.Unpack(packed), 0) << packed;
  EXPECT_EQ(back, m);

  // Without arguments or text the keys are left out and still read back.
  QuorraMessage plain(QuorraMessage::k_Note, 5, 10134, 5156, 4, L"Design D", L"", false);
  QuorraMessage plainBack;
  ASSERT_EQ(plainBack.Unpack(plain.Pack()), 0);
  EXPECT_EQ(plainBack, plain);
}

TEST(QuorraMessage, DamagedTextIsRefusedAndLeavesTheMessage) {
  QuorraMessage m = Msg(1, 30000, 197, {L"D1"});
  QuorraMessage before = m;
  // The three texts fail in different ways: a block cut off in the middle of a value, no block at
  // all, and a complete block with a text where a number belongs. The same message is used for all
  // of them, so a partial change made by one would show.
  for (const wchar_t* text : {L"$begin 'QuorraMessage'\n\tSeverity=", L"garbage",
                              L"$begin 'QuorraMessage'\n\tSeverity='high'\n$end 'QuorraMessage'\n"}) {
    SCOPED_TRACE(AString(text).ToUtf8());
    EXPECT_LT(m.Unpack(text), 0);
    EXPECT_EQ(m.GetSeverity(), before.GetSeverity());
    EXPECT_EQ(m.GetArgs(), before.GetArgs());
  }
}

TEST(MessageLibraries, EveryRegistrationIsRecordedAndTheLatestNameCounts) {
  // The count is taken first and compared as a difference, so the test also holds when it is
  // repeated in one process.
  int before = CountMessageLibraryRegistrations(41001);
  EXPECT_TRUE(RegisterMessageLibrary(41001, L"First"));
  EXPECT_TRUE(RegisterMessageLibrary(41001, L"Second"));
  EXPECT_FALSE(RegisterMessageLibrary(41001, L""));
  EXPECT_EQ(CountMessageLibraryRegistrations(41001), before + 2);
  EXPECT_EQ(GetMessageLibraryName(41001), L"Second");
  // The last record is still "Second" because the refused empty name left no record.
  EXPECT_EQ(GetMessageLibraryRegistrations().back().name, L"Second");
  EXPECT_EQ(GetMessageLibraryName(7), L"GeometryKernel");
  EXPECT_EQ(GetMessageLibraryName(41999), L"Library 41999");
}

TEST(QuorraMessageManager, FormatsCatalogueTextsAndFallbacks) {
  RegisterMessageLibrary(41002, L"TestProduct");
  // A text set on the message itself wins over the library name, the number and the arguments.
  QuorraMessage withText = Msg(1, 41002, 5, {L"a"});
  withText.SetMessageText(L"given text");
  // A missing argument becomes an empty text, and an inserted argument is not expanded again:
  // "{1}" given as argument 0 stays as it is although argument 1 exists. A number without a
  // catalogue text falls back to library name, number and the arguments joined by commas.
  struct Case {
    QuorraMessage msg;
    const wchar_t* expected;
  } cases[] = {
      {Msg(1, 30000, 197, {L"Design1", L"Failed to start simulation."}),
       L"The simulation of Design1 could not be started: Failed to start simulation."},
      {Msg(1, 30000, 197, {L"Design1"}), L"The simulation of Design1 could not be started: "},
      {Msg(1, 30000, 130, {L"{1}", L"host-7"}), L"Machine host-7: {1}"},
      {Msg(1, 0, 24464, {L"The file specified 'a.txt' exists."}), L"The file specified 'a.txt' exists."},
      {Msg(1, 41002, 123, {L"arg1", L"arg2"}), L"TestProduct message 123: arg1, arg2"},
      {Msg(1, 41003, 9), L"Library 41003 message 9"},
      {withText, L"given text"},
  };
  QuorraMessageManager mm;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(mm.FormatQuorraMessage(c.msg), c.expected);
  }
}

TEST(QuorraMessageManager, PostingFillsWindowAndQueue) {
  QuorraMessageManager mm;
  std::vector<AString> heard;
  mm.SetPostListener([&](const QuorraMessageManager::WindowEntry& e) { heard.push_back(e.text); });
  mm.PostQuorraMessage(Msg(QuorraMessage::k_Note, 5, 10134, {L"Local Machine"}, L"Design D1"));
  mm.PostQuorraMessage(Msg(QuorraMessage::k_Error, 30000, 180, {L"Setup1"}));
  // Window lines carry the severity and, only when there is one, the context. The second message
  // has no context, so no empty part appears between the colons.
  std::vector<AString> expected{L"note: Design D1: Simulation completed on Local Machine.",
                                L"error: There is no solve setup named 'Setup1'."};
  EXPECT_EQ(mm.GetMessageWindowLines(), expected);
  EXPECT_EQ(heard, expected);

  ASSERT_EQ(mm.GetQueuedMessages().size(), 2u);
  AString last;
  EXPECT_TRUE(mm.GetLastMsgAndClearQueue(last));
  // The queue gives the bare text, without the "error: " that the window line has.
  EXPECT_EQ(last, L"There is no solve setup named 'Setup1'.");
  EXPECT_FALSE(mm.HasQueuedMessages());
  // On an empty queue the output is cleared as well, so the text from the call before does not
  // linger.
  EXPECT_FALSE(mm.GetLastMsgAndClearQueue(last));
  EXPECT_EQ(last, L"");
  EXPECT_EQ(mm.GetMessageWindow().size(), 2u);  // the window keeps its lines

  mm.PostQuorraMessage(Msg(0, 30000, 137));
  std::vector<QuorraMessage> taken = mm.TakeQueuedMessages();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].GetNumber(), 137);
  EXPECT_FALSE(mm.HasQueuedMessages());
}

TEST(QuorraMessageManager, QuestionsTakeTheDefaultButtonOrTheHandlersAnswer) {
  // The low hex digit selects the set of buttons and the next higher digits which of them is the
  // default. For example 52 is 0x34 and answers 6 just as 4 does, while 0x104 moves on to the
  // second button and answers 7. The unknown set 9 answers 1.
  struct Case {
    unsigned style;
    int answer;
  } cases[] = {{0, 1}, {1, 1}, {0x101, 2}, {2, 3}, {3, 6}, {0x203, 2}, {4, 6}, {52, 6}, {0x104, 7}, {5, 4}, {9, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(QuorraMessageManager::DefaultAnswer(c.style), c.answer);
  }
  QuorraMessageManager mm;
  QuorraMessage q(QuorraMessage::k_Question, 5, 10204, 5290, 6, L"", L"", false);
  EXPECT_EQ(mm.AskUser(q, 52, 0, 1), 6);
  // The handler gives 7 only if message, style and a formatted text all reach it; 1 would differ
  // from both the expected and the default answer.
  mm.SetAskUserHandler([](const QuorraMessage& m, const AString& text, unsigned style) {
    return m.GetNumber() == 10204 && style == 52 && !text.empty() ? 7 : 1;
  });
  EXPECT_EQ(mm.AskUser(q, 52, 0, 1), 7);
  ASSERT_EQ(mm.GetQuestions().size(), 2u);
  EXPECT_EQ(mm.GetQuestions()[1].answer, 7);
  // Questions are recorded in a list of their own and add no line to the window.
  EXPECT_TRUE(mm.GetMessageWindow().empty());
}

}  // namespace
