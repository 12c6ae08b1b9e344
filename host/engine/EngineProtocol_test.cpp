// The kinds that carry nothing (a clean stop, a rank's stop): accepted
// empty only. A payload breaks the protocol: the record is damaged, never
// read as the request it names. The engine's side of it (it refuses and
// says so) is in kessel/solution/DistributedMpirun_test.cpp.
#include "host/engine/EngineProtocol.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordReader, EmptyKindsCarryNothing) {
  struct Case {
    std::uint8_t kind;
    std::string payload;
    const char* error;  // null: accepted
  } cases[] = {
      {engine::k_CleanStop, "", nullptr},
      {engine::k_Stop, "", nullptr},
      {engine::k_CleanStop, "now", "record kind 22 with 3 payload bytes"},
      {engine::k_CleanStop, std::string(1, '\0'), "record kind 22 with 1 payload bytes"},
      {engine::k_Stop, "x", "record kind 21 with 1 payload bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    SCOPED_TRACE(c.payload.size());
    engine::RecordReader reader;
    const std::string bytes = engine::EncodeRecord(c.kind, c.payload);
    // Its header alone already tells: nothing of the payload is waited for.
    reader.Feed(bytes.data(), 5);
    engine::Record r;
    std::string error;
    if (!c.error) {
      ASSERT_EQ(reader.Next(r, error), engine::RecordReader::k_Record);
      EXPECT_EQ(r.kind, c.kind);
      EXPECT_TRUE(r.payload.empty());
      continue;
    }
    EXPECT_EQ(reader.Next(r, error), engine::RecordReader::k_Damaged);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
