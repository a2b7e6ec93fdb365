// The shipped sample: its files are what the fixture writer makes, and it
// compiles without errors into its reports and packaged board with the
// README's command.
#include <cstdlib>

#include "dvfixture.h"
#include "pinlist/plparts.h"

namespace dvtest {
namespace {

// Holds the sample in the source tree to the bytes the fixture writers make, then compiles a copy
// of it and looks for passages of the results. WriteSample goes the other way: with
// ORVA_WRITE_SAMPLE naming a directory it writes START.PKG there, and with the variable unset or
// empty it is skipped. The part files under LIB are compared but not written here.
const fs::path kSample = fs::path(ORVA_SOURCE_DIR) / "samples" / "dovri";

std::string bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

TEST(Dovrisample, WriteSample) {
  const char* dir = std::getenv("ORVA_WRITE_SAMPLE");
  if (!dir || !*dir) GTEST_SKIP() << "ORVA_WRITE_SAMPLE not set";
  ASSERT_TRUE(fixsave(fixemptybytes(), std::string(dir) + "/START.PKG"));
}

class Sample : public Dovrirun {};

TEST_F(Sample, FilesAreTheFixtureWritersAndTheNetListCompiles) {
  EXPECT_EQ(slurp(kSample / "START.PKG"), bytes(fixemptybytes()));
  EXPECT_EQ(slurp(kSample / "LIB" / "DIP14.PRT"), bytes(pltest::plpartfile(14)));
  EXPECT_EQ(slurp(kSample / "LIB" / "RES.PRT"), bytes(pltest::plpartfile(2)));
  EXPECT_EQ(slurp(kSample / "LIB" / "CONN8.PRT"), bytes(pltest::plpartfile(8)));
  // The compile runs on a copy in the test's work directory, so DEMO.PKG and the reports do not
  // land among the sample's source files.
  fs::copy(kSample, work(), fs::copy_options::recursive);
  const Runres r = run({"demo", "-o", "demo", "demo", "demo", "demo", "demo"});
  EXPECT_NE(r.out.find("...database saved as DEMO.PKG"), std::string::npos) << r.out << get("DOVRI.LOG");
  EXPECT_NE(r.out.find("No errors in ASCII net list ..."), std::string::npos) << r.out << get("DOVRI.LOG");
  const std::string rp4 = get("DEMO.RP4");
  EXPECT_NE(rp4.find(crlf("\n\n  IO\n\n       CLK \n\n           J1/1\n\n")), std::string::npos) << rp4;
  EXPECT_NE(get("DEMO.RP3").find(crlf("\n\n  CLK                 IO, LOGIC\n\n       J1/1\n       R1/1\n       U1/1\n")),
            std::string::npos);
}

}  // namespace
}  // namespace dvtest
