// The data-link transport and its records: exact round trips, strict
// readers, and a damaged frame ending the connection without a crash.
#include "host/linkbridge/DataLinkComPipe.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include "host/linkbridge/DataLinkConfiguration.h"

namespace {

TEST(DataLinkRecords, RoundTripAndStrictReaders) {
  DataLinkPartnerInfo info;
  info.AddDesign(L"Source 'A'");
  // The repeated name must leave a single entry, which the size check after the round trip
  // confirms.
  info.AddDesign(L"Source 'A'");
  info.AddSolution(L"Source 'A'", L"Setup1 : LastAdaptive");
  // The quotes in the design name and the accented parameter name check that such text survives
  // packing and reading.
  info.SetParameters(L"Source 'A'", {{L"w", Value(L"2mm", 90)}, {L"h\u00e9", Value(L"1.5", 90)}});
  DataLinkPartnerInfo back;
  ASSERT_EQ(back.Unpack(info.Pack()), io::k_Read);
  EXPECT_EQ(back, info);
  EXPECT_EQ(back.GetDesigns().size(), 1u);

  DataLinkConfiguration config;
  config.SetDesign(L"Source");
  config.SetSolutionName(L"Setup1 : Sweep");
  config.AddParameter(L"w", Value(L"3mm", 90));
  // The same name again replaces 3mm with 4mm in place, so one parameter is left to compare.
  config.AddParameter(L"w", Value(L"4mm", 90));
  DataLinkConfiguration configBack;
  ASSERT_EQ(configBack.Unpack(config.Pack()), io::k_Read);
  EXPECT_EQ(configBack, config);
  EXPECT_EQ(configBack.GetParameters().size(), 1u);

  // Each text breaks one rule: a Design given a number, a Solution with one argument instead of
  // two, a Parameters block that names no design, and an unknown item.
  for (const wchar_t* bad : {
           L"$begin 'DataLinkPartnerInfo'\nDesign(3)\n$end 'DataLinkPartnerInfo'\n",
           L"$begin 'DataLinkPartnerInfo'\nSolution('a')\n$end 'DataLinkPartnerInfo'\n",
           L"$begin 'DataLinkPartnerInfo'\n$begin 'Parameters'\nParam('w', '2mm', 90)\n$end 'Parameters'\n$end 'DataLinkPartnerInfo'\n",
           L"$begin 'DataLinkPartnerInfo'\nExtra=1\n$end 'DataLinkPartnerInfo'\n",
       }) {
    SCOPED_TRACE(AString(bad).ToUtf8());
    // Starting from a filled copy shows whether a refused read altered or emptied the object.
    DataLinkPartnerInfo kept = info;
    EXPECT_LT(kept.Unpack(bad), 0);
    EXPECT_EQ(kept, info);
  }
  DataLinkConfiguration kept = config;
  // AddParameter would replace the first value here, but the reader refuses a name that comes
  // twice.
  EXPECT_LT(kept.Unpack(L"$begin 'DataLinkConfiguration'\nParam('w', '2mm', 90)\nParam('w', '3mm', 90)\n$end 'DataLinkConfiguration'\n"), 0);
  EXPECT_EQ(kept, config);
}

// Reports every design as absent yet accepts whatever it is handed, so the two answers can be
// tested apart.
class NoDesigns : public IDataLinkPartnerDesktop {
public:
  bool HasPartnerDesign(const AString&) const override { return false; }
  bool TakePartnerDesign(const AString&, const io::CBlock&, bool, AString&, AString&) override { return true; }
};

TEST(DataLinkComPipe, DamagedFrameEndsTheConnection) {
  NoDesigns desktop;
  // The explicit lengths keep the embedded zero bytes, at which a string built from a plain
  // literal would end.
  for (std::string garbage : {std::string("\x01\0\0\0\xff\xff\xff\x7f", 8), std::string("\x01\0\0\0\x02\0\0\0ab", 10),
                              std::string("\x63\0\0\0\0\0\0\0", 8)}) {
    auto app = DataLinkApp::InProcess(L"me", &desktop, false);
    // Writing straight to the socket bypasses the pipe, which would not produce such bytes itself.
    ASSERT_EQ(send(app->GetConnection(), garbage.data(), garbage.size(), 0), static_cast<ssize_t>(garbage.size()));
    EXPECT_FALSE(app->GetInProcessEndpoint()->Pump());
    // The pipe is made after the failed Pump, so it meets a connection that has already ended and
    // must report that through its error text.
    DataLinkComPipe pipe(nullptr, static_cast<const DataLink*>(nullptr), L"Source", app.get(), true);
    EXPECT_FALSE(pipe.IsPartnerSetUp());
    EXPECT_FALSE(pipe.GetLastError().empty());
  }
  auto app = DataLinkApp::InProcess(L"me", &desktop, false);
  DataLinkComPipe pipe(nullptr, static_cast<const DataLink*>(nullptr), L"Source", app.get(), true);
  EXPECT_FALSE(pipe.IsPartnerSetUp());
  // With an undamaged connection a design can be sent even though the partner is not set up.
  EXPECT_TRUE(pipe.SendDesign(L"$begin 'Design'\n$end 'Design'\n", L"Source"));
  EXPECT_EQ(pipe.GetPartnerInfo(), nullptr);
  EXPECT_FALSE(pipe.SendDesign(L"not a block", L"Source"));
  DataLinkComPipe nowhere(nullptr, static_cast<const DataLink*>(nullptr), L"Source", nullptr, true);
  EXPECT_FALSE(nowhere.IsPartnerSetUp());
}

}  // namespace
