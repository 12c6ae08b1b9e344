#include "host/plinth/ItemsNotTaken.h"

#include <gtest/gtest.h>

#include <string>

#include "host/plinth/BlockText.h"

namespace {

io::CBlock Parse(const char* text) {
  io::CBlock b;
  AString error;
  EXPECT_EQ(io::ReadBlockText(text, b, &error), io::k_Read) << error.ToUtf8();
  return b;
}

// A reader takes, of each name and kind, as many items as it writes; each
// other item is named with why, kept, and written back in the order read.
TEST(CKeptItems, KeepsWhatTheReaderDoesNotTakeAndSaysWhy) {
  const io::CBlock read = Parse(
      "$begin 'M'\n"
      "  Count=1\n"
      "  Future=2\n"
      "  Count=3\n"
      "  $begin 'Count'\n  $end 'Count'\n"
      "  $begin 'Part'\n  $end 'Part'\n"
      "  $begin 'Part'\n  $end 'Part'\n"
      "  $begin 'Part'\n    Depth=4\n  $end 'Part'\n"
      "$end 'M'\n");
  // The reader writes one "Count" value and two "Part" blocks.
  const io::CBlock written =
      Parse("$begin 'M'\n  Count=1\n  $begin 'Part'\n  $end 'Part'\n  $begin 'Part'\n  $end 'Part'\n$end 'M'\n");
  CKeptItems kept;
  ASSERT_TRUE(kept.Keep(read, written));
  const std::vector<AString> said = kept.Describe(nullptr);
  const char* const expected[] = {
      "'Future' is not known to this version; it is kept and written back as it was read.",
      "'Count' is given again (the 2nd value of that name); this version reads only the first, so this one is not "
      "read; it is kept and written back as it was read.",
      "'Count' is a block where this version reads a value of that name, so it is not read; it is kept and written "
      "back as it was read.",
      "'Part' is given again (the 3rd block of that name); this version reads only the first 2, so this one is not "
      "read; it is kept and written back as it was read.",
  };
  ASSERT_EQ(said.size(), std::size(expected));
  for (size_t i = 0; i < said.size(); ++i) EXPECT_EQ(said[i].ToUtf8(), expected[i]);

  // Written back after what the reader writes, as read (the third "Part"
  // keeps its content).
  io::CBlock out = written;
  kept.WriteBack(out);
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out.GetItem(3).GetName(), L"Future");
  EXPECT_TRUE(out.GetItem(6).Equals(read.GetItem(6)));

  // A reader that takes everything keeps nothing; Keep starts afresh.
  EXPECT_FALSE(kept.Keep(read, read));
  EXPECT_TRUE(kept.empty());
}

}  // namespace
