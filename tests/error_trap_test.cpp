// The line the error trap adds to PAXLOR.ERR.
#include "run/error_trap.h"

#include <gtest/gtest.h>

namespace paxlor {
namespace {

TEST(ErrorLogLineTest, FieldsToTheByte) {
  EXPECT_EQ(ErrorLogLine(62, "09:05:33", "12-21-2023"),
            "Error Number 62  Occurred At 09:05:33 on 12-21-2023\r\n");
  EXPECT_EQ(ErrorLogLine(5, "09:05:33", "12-21-2023").size(), 52u);
  EXPECT_EQ(ErrorLogLine(53, "09:05:33", "12-21-2023").size(), 53u);
  EXPECT_EQ(ErrorLogLine(201, "09:05:33", "12-21-2023").size(), 54u);
}

}  // namespace
}  // namespace paxlor
