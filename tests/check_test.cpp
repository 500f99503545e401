// paxlor --check against what a real run does in the same directories: the
// same status, the same seven lines, and nothing changed on the disk.
#include <gtest/gtest.h>

#include "check_fixture.h"

namespace paxlor {
namespace {

// Puts an escape sequence that sets a window title, a BEL, a screen clear, the one-byte control
// 0x9B and the byte 0xFF into the caller's name. The report has to quote the name with each of
// these spelled out as text, so that printing it cannot drive the terminal.
TEST(CheckReportTest, AHostileNameNeverReachesTheTerminalAsAControl) {
  test::TempDir root;
  mkdir((root / "node").c_str(), 0755);
  std::vector<std::string> fields = test::TypicalCaller();
  fields[1] =
      "J\x1b]0;x\a\x1b[2J\x9b"
      "31m\xff";
  const std::string tail = Home(root.path(), fields);
  test::ProcessLimits limits;
  // The report goes to standard error, so without the merge check.output would be empty and the
  // byte loop below would have nothing to look at.
  limits.merge_stderr = true;
  const test::ProcessResult check = RunRedirected({"--check", tail}, root / "node", {}, limits);
  EXPECT_EQ(check.status, 0);
  for (char c : check.output) {
    // The cast keeps high bytes positive: 0x9B is compared and printed as 155, not as -101 where
    // char is signed. Besides the line feed only 32 to 126 pass, so DEL and a carriage return fail
    // too.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte == '\n' || (byte >= 32 && byte < 127)) << "byte " << int(byte);
  }
  // Each escaped byte becomes \x and two upper-case digits, as BEL becomes \x07, while the
  // printable "]0;x" and "31m" around them stay readable.
  EXPECT_EQ(Value(check.output, "name"), "\"J\\x1B]0;x\\x07\\x1B[2J\\x9B31m\\xFF\" (line 2)");
}

// A missing path and an unknown option must end alike, with the usage text and status 201.
TEST(CheckReportTest, WithoutAPathTheUsage) {
  test::TempDir root;
  test::ProcessLimits limits;
  limits.merge_stderr = true;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--check"}, std::vector<std::string>{"--check", "--nosuch"}}) {
    // No pause: no longer than a start-up (which an emulator makes slow)
    // and well under the usage screen's 2 seconds.
    const double start_up = RunRedirected({"--version"}, root.path()).seconds;
    const test::ProcessResult check = RunRedirected(arguments, root.path(), {}, limits);
    EXPECT_EQ(check.status, 201);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix. The rest of the usage text may change without breaking it.
    EXPECT_EQ(check.output.rfind("Usage: PAXLOR (Path to SF home directory).\n", 0), 0u) << check.output;
    EXPECT_LT(check.seconds, start_up + 1.0);
  }
}

// What the report says about why a run fails, for each error a door
// script meets: enough for a sysop to act on.
TEST(CheckReportTest, ExplainsWhyARunFails) {
  // One way to fail. The tail from make goes to a --check and to a real run, and both must end in
  // the given status. An empty facts list leaves only the statuses to compare.
  struct Case {
    std::string name;
    std::function<std::string(const std::string& root)> make;  // returns the tail
    int status;
    // Only the start of a value is compared, so a report may say more after it. An empty start is
    // different: it demands that the value itself is empty.
    std::vector<std::pair<std::string, std::string>> facts;  // key, the start of its value ("$" the root)
  };
  const std::vector<Case> cases = {
      {"short DOOR32.SYS",
       [](const std::string& root) {
         mkdir((root + "/drop").c_str(), 0755);
         WriteFile(root + "/drop/door32.sys", "2\r\n-1\r\n38400\r\n");
         return root + "/drop/door32.sys";
       },
       62,
       {{"file", "\"$/drop/door32.sys\""}, {"lines-in-file", "3"}, {"needs-line", "10 (DOOR32.SYS)"}}},
      {"short SFDOORS.DAT",
       [](const std::string& root) { return Home(root, test::TypicalCaller(), 20); },
       62,
       {{"lines-read", "20: the file ends there"},
        {"lines-in-file", "20"},
        {"needs-line", "32 (SFDOORS.DAT)"}}},
      {"home without SFDOORS.DAT, with a drop file",
       [](const std::string& root) {
         mkdir((root + "/bbs").c_str(), 0755);
         // The mixed case matters: the suggested command has to quote the name as it stands on the
         // disk.
         WriteFile(root + "/bbs/Door32.Sys", "2\r\n");
         WriteFile(root + "/bbs/notes.txt", "x\r\n");
         return root + "/bbs";
       },
       53,
       {{"missing", "SFDOORS.DAT in any letter case"},
        {"drop-files-here", "\"Door32.Sys\""},
        {"try", "paxlor \"$/bbs/Door32.Sys\""}}},
      {"missing DOOR.SYS beside a DOOR32.SYS",
       [](const std::string& root) {
         // The directory is there and only the file is missing, which gives 53. When a directory
         // on the way is missing, as in the next case, the status is 76.
         mkdir((root + "/drop").c_str(), 0755);
         WriteFile(root + "/drop/DOOR32.SYS", "2\r\n");
         return root + "/drop/door.sys";
       },
       53,
       {{"spellings-seen", "none of \"door.sys\" in any letter case, in \"$/drop\""},
        {"drop-files-here", "\"DOOR32.SYS\""}}},
      {"missing directories",
       [](const std::string& root) { return root + "/bbs/NoSuch/deeper"; },
       76,
       {{"exists-up-to", "\"$\""}, {"missing", "\"bbs/NoSuch/deeper\""}}},
      {"missing near miss",
       [](const std::string& root) {
         // DORINFO.DEF lacks the character that DORINFOn.DEF needs before the dot, so it is not
         // taken as a drop file's name. It therefore fails with 76 like a missing directory, where
         // DORINFO1.DEF would give 53.
         mkdir((root + "/drop").c_str(), 0755);
         return root + "/drop/DORINFO.DEF";
       },
       76,
       {{"missing", "\"DORINFO.DEF\""}, {"nearest", "DORINFOn.DEF"}}},
      {"file as directory",
       [](const std::string& root) {
         WriteFile(root + "/door.sys", "x\r\n");
         return root + "/door.sys/";
       },
       76,
       {{"why", "the path ends in a separator, but names a file"}}},
      {"unknown name, near miss",
       [](const std::string& root) {
         // The file exists, so the status 64 comes from its name alone, before its content
         // matters.
         WriteFile(root + "/DOOR32.TXT", "x\r\n");
         return root + "/DOOR32.TXT";
       },
       64,
       {{"known-names", "SFDOORS.DAT, DOOR.SYS, DOOR32.SYS, DORINFOn.DEF (n = 0-9 or A-Z)"},
        {"nearest", "DOOR32.SYS"}}},
      {"unknown name",
       [](const std::string& root) {
         WriteFile(root + "/notes.txt", "x\r\n");
         return root + "/notes.txt";
       },
       64,
       {{"known-names", "SFDOORS.DAT"}, {"nearest", ""}}},
      test::TestsWindowsBinary() ? Case{"drive letter",
                                        [](const std::string&) { return std::string("Q:\\BBS"); },
                                        68,
                                        {{"why", "there is no drive Q:"}}}
                                 : Case{"drive letter",
                                        [](const std::string&) { return std::string("C:\\BBS"); },
                                        68,
                                        {{"why", "drive letters do not exist on Linux"}}},
      {"wildcard",
       [](const std::string& root) { return root + "/b?s"; },
       64,
       {{"why", "a wildcard '?' at byte "}}},
      {"control byte",
       [](const std::string& root) { return root + "/b\x01s"; },
       64,
       {{"why", "a control byte (1) at byte "}}},
      // Windows counts in UTF-16 units, and takes a path this long only
      // with the \\?\ prefix.
      test::TestsWindowsBinary()
          ? Case{"long part",
                 [](const std::string& root) {
                   // Behind this prefix Windows no longer turns slashes into backslashes, so the
                   // separator before the long part has to be a backslash already.
                   return "\\\\?\\" + WindowsPath(root) + "\\" + std::string(300, 'x');
                 },
                 64,
                 {{"why", "a part of 300 UTF-16 units, more than 255"}}}
          : Case{"long part",
                 [](const std::string& root) { return root + "/" + std::string(300, 'x'); },
                 64,
                 {{"why", "a part of 300 bytes, more than 255"}}},
      {"a directory as the drop file",
       [](const std::string& root) {
         mkdir((root + "/CHAIN.TXT").c_str(), 0755);
         return root + "/chain.txt";
       },
       75,
       // Windows opens the name as typed: its file system ignores case.
       {{"file", test::TestsWindowsBinary() ? "\"$/chain.txt\"" : "\"$/CHAIN.TXT\""},
        {"why", "a directory, not a regular file"}}},
      {"unreadable drop file",
       [](const std::string& root) {
         WriteFile(root + "/CHAIN.TXT", "x\r\n");
         // Mode 0 stops an ordinary user from opening the file, which gives 75. Root can still
         // read it, gets one line where more are needed, and ends in 62. The expected status
         // therefore depends on who runs the test.
         chmod((root + "/CHAIN.TXT").c_str(), 0);
         return root + "/chain.txt";
       },
       geteuid() == 0 ? 62 : 75,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root for each case, so no drop file of one case can turn up in the directory listing
    // of another.
    test::TempDir root;
    mkdir((root / "node").c_str(), 0755);
    const std::string tail = c.make(root.path());
    test::ProcessLimits limits;
    limits.merge_stderr = true;
    // The check comes before the real run, so whatever the run writes into the node folder cannot
    // influence the report.
    const test::ProcessResult check = RunRedirected({"--check", tail}, root / "node", {}, limits);
    EXPECT_EQ(check.status, c.status) << check.output;
    EXPECT_EQ(RunRedirected({tail}, root / "node").status, c.status) << "the run's own status";
    for (const auto& [key, start] : c.facts) {
      std::string expected = start;
      // "$" and the rest of its path, as the system writes a path.
      if (const std::size_t at = expected.find('$'); at != std::string::npos) {
        // The path runs from "$" to the next quote, or to the end of the text if none follows. In
        // paxlor "$/bbs/Door32.Sys" the "$" is at 8 and the quote at 24, so the 15 characters from
        // 9 on are appended to the root and both quotes stay.
        const std::size_t end = std::min(expected.find('"', at), expected.size());
        const std::string path = root.path() + expected.substr(at + 1, end - at - 1);
        expected.replace(at, end - at, test::TestsWindowsBinary() ? WindowsPath(path) : path);
      }
      const std::string value = Value(check.output, key);
      // Comparing the first zero characters would pass for whatever the report says, so an empty
      // expectation needs a comparison of the whole value.
      if (expected.empty()) {
        EXPECT_EQ(value, "") << key << "\n" << check.output;
      } else {
        EXPECT_EQ(value.substr(0, expected.size()), expected) << key << "\n" << check.output;
      }
    }
  }
}

// A report that does not reach its reader in full ends in 255: a closed
// or full standard error, a pipe whose reader went away (which the old
// build died of, by SIGPIPE).  So do the help and the version.
TEST(CheckReportTest, AReportThatIsLostEndsIn255) {
  test::TempDir root;
  mkdir((root / "node").c_str(), 0755);
  const std::string home = Home(root.path(), test::TypicalCaller());
  for (const std::string stderr_file : {"-", "/dev/full"}) {
    SCOPED_TRACE(stderr_file);
    // Standard error is left unmerged here, so check.output holds standard output alone and shows
    // that the report did not move there.
    test::ProcessLimits limits;
    limits.stderr_file = stderr_file;
    const test::ProcessResult check = RunRedirected({"--check", home}, root / "node", {}, limits);
    EXPECT_EQ(check.status, 255);
    EXPECT_EQ(check.output, "") << "nothing on standard output";
  }
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--check", home}, {"--help"}, {"--version"}}) {
    SCOPED_TRACE(arguments.front());
    test::ProcessLimits limits;
    limits.reader_gone = true;
    EXPECT_EQ(RunRedirected(arguments, root / "node", {}, limits).status, 255);
  }
}

// gtest builds the test names from these setup names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Setups, CheckTest, ::testing::ValuesIn(kSetups),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace paxlor
