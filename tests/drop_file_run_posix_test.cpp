// Drop files as only POSIX holds them: several spellings of one name, a
// FIFO under its name.
#include <gtest/gtest.h>

#include "drop_file_run_fixture.h"

namespace paxlor {
namespace {

// Of several spellings of the named file the newest is read; every part
// of the tail may be in any case.
TEST(DropFileRunTest, TheNewestSpellingIsRead) {
  test::TempDir root;
  mkdir((root / "node").c_str(), 0755);
  mkdir((root / "Drop").c_str(), 0755);
  const std::string older = "2\r\n-1\r\n38400\r\nBBS\r\n1\r\nOld\r\nold\r\n10\r\n45\r\n1\r\n";
  const std::string newer = "2\r\n-1\r\n38400\r\nBBS\r\n1\r\nNew\r\nnew\r\n10\r\n45\r\n1\r\n";
  WriteFile(root / "Drop/DOOR32.SYS", older);
  WriteFile(root / "Drop/door32.sys", newer);
  const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  utimensat(AT_FDCWD, (root / "Drop/DOOR32.SYS").c_str(), past, 0);
  const test::ProcessResult run = RunRedirected({root / "DROP\\DOOR32.SYS"}, root / "node");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFile(root / "node/DOORFILE.SR"), "new\r\n1\r\n1\r\n24\r\n38400\r\n1\r\n45\r\n");
}

// A FIFO under the drop file's name is never waited on.
INSTANTIATE_TEST_SUITE_P(PosixTails, FailingTailTest,
                         ::testing::Values(FailingTail{"fifo", "drop/chain.txt", 75}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace paxlor
