// pfsamefile: one file under two DOS spellings, and names of files that do
// not exist yet.
#include <fstream>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "support/tmpdir.h"

namespace {

TEST(Pfsamefile, TellsOneFileUnderTwoSpellingsFromTwoFiles) {
  testdir::Tmpdir t("pfsame");
  pftestreset();
  std::ofstream("NET.ALT") << "x";
  std::ofstream("OTHER.ALT") << "y";
  EXPECT_TRUE(pfsamefile("NET.ALT", ".\\net.alt"));
  EXPECT_TRUE(pfsamefile("NET.ALT", "\\NET.ALT"));
  EXPECT_FALSE(pfsamefile("NET.ALT", "OTHER.ALT"));
  EXPECT_TRUE(pfsamefile("NEW.RP1", ".\\NEW.RP1"));
  EXPECT_FALSE(pfsamefile("NEW.RP1", "NEW.RP2"));
}

}  // namespace
