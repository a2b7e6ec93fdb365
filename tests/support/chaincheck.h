// The chain checker: walks every chain of the open database and reports what
// is wrong with it, one line per finding:
//   - a link that points outside the slots in use, at a freed record, or at
//     a record of another owner or kind (a foreign record);
//   - a record reached twice (a cycle, or two chains sharing a record), a
//     live pin, item or block piece that no chain reaches;
//   - a live count of dbcounts that disagrees with the live records, an
//     item's nblocks below the blocks its chain holds, a free list that
//     misses a freed slot or holds a live one;
//   - a block whose frame is broken (header, sequence word, end word not
//     naming its item).
// The checker reads in read-only fetch mode and restores the caller's mode;
// it reads blocks through the block cache, so cached changes are seen.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every finding, empty when the database is consistent.
std::vector<std::string> ccfind();
// A gtest assertion: EXPECT_TRUE(ccclean()) prints the findings.
::testing::AssertionResult ccclean();
