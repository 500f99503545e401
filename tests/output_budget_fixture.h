// The helpers and fixtures of the output budget tests,
// shared by the portable runs and the POSIX-only ones.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/pty_screen.h"

namespace paxlor {
namespace {

using test::PtyOptions;
using test::ReadFile;

constexpr char kDropFile[] = "JOHN DOE\r\n1\r\n1\r\n24\r\n2400\r\n1\r\n45\r\n";
const std::string kShortBudget = "PAXLOR_TEST_OUTPUT_BUDGET=500";

class OutputBudgetTest : public test::BbsFixture {
 protected:
  OutputBudgetTest() { WriteCaller(); }
  // A run on the scratch BBS, or on a home that does not exist (76).
  std::vector<std::string> Tail(bool good) const { return {good ? Home() : root / "missing"}; }
  // A run on a terminal that the caller stopped with XOFF before it began,
  // under the short budget, as a job of kind `job`.
  PtyOptions OnAStoppedTerminal(bool good, PtyOptions::Job job) const {
    PtyOptions options;
    options.arguments = Tail(good);
    options.directory = Node();
    options.job = job;
    options.type_ahead = "\x13";
    options.environment = {kShortBudget};
    options.timeout_ms = 20'000;
    return options;
  }
  void ExpectRunEnded(int status, bool good, int expected_status_if_bad = 76) const {
    if (good) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR"), kDropFile);
    } else {
      EXPECT_EQ(status, expected_status_if_bad);
      EXPECT_EQ(ReadFile(Node() + "/PAXLOR.ERR").rfind("Error Number 76  Occurred At ", 0), 0u);
    }
  }
};

}  // namespace
}  // namespace paxlor
