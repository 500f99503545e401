// Whole runs against what a node or home directory can really hold:
// special files under the program's file names, huge lines, few
// descriptors, job control, options.
#include <gtest/gtest.h>

#include "node_directory_fixture.h"

namespace paxlor {
namespace {

TEST_F(NodeDirectoryTest, AnEndlessRunOfNulBytesIsError5) {
  WriteFile(Home() + "/SFDOORS.DAT", "1\r\n" + std::string(40'000, '\0') + "\r\n" + test::DoorInfo({}, 30));
  const test::ProcessResult run = Run();
  EXPECT_EQ(run.status, 5);
  EXPECT_NE(ReadFile(Node() + "/PAXLOR.ERR").find("Error Number 5 "), std::string::npos);
  // Just under the limit the line is read, without its NUL bytes.
  WriteFile(Home() + "/SFDOORS.DAT", "1\r\nJO" + std::string(32'762, '\0') + "HN\r\n" +
                                         test::DoorInfo({"", "", "2400", "1", "45", "", "", "TRUE"}, 30));
  EXPECT_EQ(Run().status, 0);
  EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR").substr(0, 6), "JOHN\r\n");
}

TEST_F(NodeDirectoryTest, OptionsItDoesNotKnowShowTheUsage) {
  WriteCaller();
  for (const std::string option : {"-V", "--HELP", "-", "-x /home/bbs"}) {
    SCOPED_TRACE(option);
    const test::ProcessResult run = RunRedirected({option}, Node());
    EXPECT_EQ(run.status, 201);
    EXPECT_EQ(run.output.rfind("Usage: PAXLOR (Path to SF home directory).\r\n", 0), 0u);
    EXPECT_FALSE(test::Exists(Node() + "/PAXLOR.ERR"));
  }
  // A home directory whose name starts with "-" is reached through "./".
  mkdir((Node() + "/-bbs").c_str(), 0755);
  WriteFile(Node() + "/-bbs/SFDOORS.DAT", test::DoorInfo(test::TypicalCaller()));
  EXPECT_EQ(RunRedirected({"./-bbs"}, Node()).status, 0);
  EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR"), kDropFile);
}

// Started with "&" from a shell, stdout to a file: the run converts and
// never stops for the terminal that belongs to the shell.
TEST_F(NodeDirectoryTest, ABackgroundRunConverts) {
  WriteCaller();
  test::PtyOptions options;
  options.arguments = {Home()};
  options.directory = Node();
  options.job = test::PtyOptions::Job::kBackground;
  options.stdout_file = root / "out.txt";
  options.tostop = true;
  options.timeout_ms = 10000;
  const test::PtyResult run = test::RunInPty(options);
  EXPECT_EQ(run.status, 0);
  EXPECT_LT(run.seconds, 5.0);
  EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR"), kDropFile);
  EXPECT_NE(ReadFile(root / "out.txt").find("Reading Sfdoors.Dat"), std::string::npos);

  // The error pause does not wait for keys that are the shell's.
  unlink((Home() + "/SFDOORS.DAT").c_str());
  options.type_ahead = "x";
  const test::PtyResult failed = test::RunInPty(options);
  EXPECT_EQ(failed.status, 53);
  EXPECT_EQ(failed.left_in_input, "x");
}

// A door started under nohup, or after trap '' HUP, finishes its run.
TEST_F(NodeDirectoryTest, SignalsIgnoredAtStartStayIgnored) {
  for (const int signal_number : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    test::PtyOptions options;
    options.arguments = {root / "missing"};
    options.directory = Node();
    options.ignored_signals = {signal_number};
    options.signal = signal_number;
    options.key_after = "Has Occured!";
    const test::PtyResult run = test::RunInPty(options);
    EXPECT_EQ(run.status, 76);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileTest, ::testing::Values("directory"), [](const auto& info) {
  std::string name = info.param;
  std::erase(name, '/');
  return name;
});

}  // namespace
}  // namespace paxlor
