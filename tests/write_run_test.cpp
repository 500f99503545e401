// Whole runs that write other drop files than DOORFILE.SR (--write): the
// layouts, the screen's places, and the runs that must write nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/pty_screen.h"
#include "support/report_values.h"

namespace paxlor {
namespace {

using test::ReadFile;
using test::RunRedirected;
using test::Value;
using test::WindowsPath;
using test::WriteFile;

const std::string kGolden = std::string(PAXLOR_DROPFILES) + "/../golden";
const std::vector<std::string> kFixedClock = {"PAXLOR_TEST_CLOCK=2026-12-26T21:05:09Z", "TZ=UTC"};

// A DOOR.SYS of `count` lines: a remote caller on COM2, with every field
// this format carries.
std::string RichDoorSys(int count = 52) {
  std::vector<std::string> lines = {"COM2:",
                                    "19200",
                                    "8",
                                    "2",
                                    "38400",
                                    "Y",
                                    "Y",
                                    "Y",
                                    "Y",
                                    "Jane Q Caller",
                                    "Springfield, USA",
                                    "555-0100",
                                    "555-0199",
                                    "SECRET",
                                    "50",
                                    "120",
                                    "12/20/26",
                                    "2700",
                                    "45",
                                    "GR",
                                    "25",
                                    "N",
                                    "",
                                    "0",
                                    "12/31/99",
                                    "7",
                                    "Z",
                                    "3",
                                    "9",
                                    "0",
                                    "999999",
                                    "01/01/70",
                                    "C:\\BBS\\NODE2\\",
                                    "C:\\BBS\\DATA\\",
                                    "Vera Sysop",
                                    "jcaller",
                                    "00:00",
                                    "Y",
                                    "N",
                                    "Y",
                                    "7",
                                    "0",
                                    "12/20/26",
                                    "20:50",
                                    "19:10",
                                    "9999",
                                    "0",
                                    "0",
                                    "0",
                                    "",
                                    "0",
                                    "0"};
  lines.resize(static_cast<std::size_t>(count));
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The files of the scratch folder, with their bytes.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct WriteRunTest : ::testing::Test {
  WriteRunTest() {
    mkdir((root / "drop").c_str(), 0755);
    mkdir((root / "node").c_str(), 0755);
    WriteFile(root / "drop/DOOR.SYS", RichDoorSys());
  }
  test::ProcessResult Run(std::vector<std::string> arguments) {
    return RunRedirected(arguments, root / "node", kFixedClock);
  }
  test::TempDir root;
};

// Every format from one rich caller, byte for byte, with a fixed clock.
// The directory lines name the folder written in.
TEST_F(WriteRunTest, EachFormatIsWrittenInItsFullLayout) {
  const std::vector<std::string> outputs = {"DOORFILE.SR",  "SFDOORS.DAT", "DOOR.SYS",     "DOOR32.SYS",
                                            "DORINFO2.DEF", "CHAIN.TXT",   "CALLINFO.BBS", "BBSDEV.DRP"};
  std::vector<std::string> arguments;
  for (const std::string& name : outputs) arguments.insert(arguments.end(), {"--write", name});
  arguments.push_back(root / "drop/DOOR.SYS");
  const test::ProcessResult run = Run(arguments);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string node = test::TestsWindowsBinary() ? WindowsPath(root / "node") : root / "node";
  for (const std::string& name : outputs) {
    SCOPED_TRACE(name);
    std::string expected = ReadFile(kGolden + "/" + name);
    for (std::size_t at; (at = expected.find("@NODE@")) != std::string::npos;) expected.replace(at, 6, node);
    EXPECT_EQ(ReadFile(root / ("node/" + name)), expected);
  }
  EXPECT_EQ(Names(root / "node"),
            (std::vector<std::string>{"BBSDEV.DRP", "CALLINFO.BBS", "CHAIN.TXT", "DOOR.SYS", "DOOR32.SYS",
                                      "DOORFILE.SR", "DORINFO2.DEF", "SFDOORS.DAT"}));
  // --write DOORFILE.SR is the run without --write.
  const std::string written = ReadFile(root / "node/DOORFILE.SR");
  ASSERT_EQ(Run({root / "drop/DOOR.SYS"}).status, 0);
  EXPECT_EQ(ReadFile(root / "node/DOORFILE.SR"), written);
}

// Every format for a DOS door on COM1 that sees the scratch folder as C:,
// byte for byte: the caller remote on COM1, the folder lines as C:\NODE\,
// 546 minutes where a seconds line stands beside them, DOOR.SYS's empty
// password NONE, the bare names in upper case.  BBSDEV.DRP cannot say COM1.
TEST_F(WriteRunTest, EachFormatInADosDoorsTerms) {
  std::string input = RichDoorSys();
  input.replace(input.find("\r\n2700\r\n45\r\n"), 12, "\r\n36000\r\n600\r\n");
  WriteFile(root / "drop/DOOR.SYS", input);
  const std::vector<std::string> outputs = {"doorfile.sr",  "sfdoors.dat", "door.sys",    "door32.sys",
                                            "dorinfo2.def", "chain.txt",   "callinfo.bbs"};
  const bool windows = test::TestsWindowsBinary();
  std::vector<std::string> arguments = {"--drive", "c:=" + (windows ? WindowsPath(root.path()) : root.path()),
                                        "--com", "1"};
  for (const std::string& name : outputs) arguments.insert(arguments.end(), {"--write", name});
  arguments.push_back(root / "drop/DOOR.SYS");
  const test::ProcessResult run = Run(arguments);
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<std::string> upper;
  for (const std::string& name : outputs) {
    std::string name_upper = name;
    for (char& c : name_upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SCOPED_TRACE(name_upper);
    EXPECT_EQ(ReadFile(root / ("node/" + name_upper)), ReadFile(kGolden + "/dos/" + name_upper));
    upper.push_back(name_upper);
  }
  std::sort(upper.begin(), upper.end());
  EXPECT_EQ(Names(root / "node"), upper);
  std::filesystem::remove_all(root / "node");
  mkdir((root / "node").c_str(), 0755);
  EXPECT_EQ(Run({"--com", "1", "--write", "BBSDEV.DRP", root / "drop/DOOR.SYS"}).status, 5);
  EXPECT_EQ(Run({"--drive", "C:=" + root / "nowhere", root / "drop/DOOR.SYS"}).status, 76);
  for (const std::vector<std::string>& usage :
       {std::vector<std::string>{"--com", "0"},
        {"--com", "10"},
        {"--drive", "C:" + root.path()},
        {"--drive", "1:=" + root.path()},
        {"--drive=C:=" + root.path(), "--drive", "c:=" + root / "node"},
        {"--drive", "C:=" + root.path(), "--drive", "D:=" + root / "node/../"}}) {
    std::vector<std::string> with_path = usage;
    with_path.push_back(root / "drop/DOOR.SYS");
    EXPECT_EQ(Run(with_path).status, 201) << usage.back();
  }
  EXPECT_EQ(Names(root / "node"), std::vector<std::string>{"PAXLOR.ERR"});
}

// The dates of the files after 2038, on every build: a 32-bit one too
// (armhf, the x86 paxlor.exe), whose plain time would have ended then.
TEST_F(WriteRunTest, DatesPast2038) {
  const test::ProcessResult run =
      RunRedirected({"--write", "DOOR.SYS", "--write", "BBSDEV.DRP", root / "drop/DOOR.SYS"}, root / "node",
                    {"PAXLOR_TEST_CLOCK=2040-06-01T12:00:00Z", "TZ=UTC"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string door_sys = ReadFile(root / "node/DOOR.SYS");
  EXPECT_NE(door_sys.find("\r\n06/01/40\r\n"), std::string::npos) << door_sys;
  EXPECT_NE(ReadFile(root / "node/BBSDEV.DRP").find("\r\n2040-06-01T12:45:00Z\r\n"), std::string::npos);
}

// Lines past those the reader needs are read when they are there; a file
// that stops early, or a later line too long for any reader, is read as
// before.
TEST_F(WriteRunTest, LaterLinesAreTakenWhenThere) {
  const std::string full = "Jane Q Caller\r\n1\r\n1\r\n24\r\n19200\r\n2\r\n45\r\n";
  std::string long_line = RichDoorSys();
  long_line.insert(long_line.find("Y\r\n7\r\n0\r\n12/20/26"), std::string(40'000, 'x'));
  for (const std::string& bytes : {RichDoorSys(31), long_line}) {
    WriteFile(root / "drop/DOOR.SYS", bytes);
    const test::ProcessResult run = Run({root / "drop/DOOR.SYS"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(root / "node/DOORFILE.SR"), full);
    EXPECT_EQ(Run({"--write", "DOOR32.SYS", root / "drop/DOOR.SYS"}).status, 0);
  }
  // The sysop's name of line 35 comes only from a file that has it.
  EXPECT_NE(ReadFile(root / "node/DOOR32.SYS").find("\r\n7\r\nJane Q Caller\r\n"), std::string::npos);
  WriteFile(root / "drop/DOOR.SYS", RichDoorSys(31));
  ASSERT_EQ(Run({"--write", "CHAIN.TXT", root / "drop/DOOR.SYS"}).status, 0);
  EXPECT_NE(ReadFile(root / "node/CHAIN.TXT").find("\r\nBBS\r\nSysop\r\n"), std::string::npos);
}

// Runs that write nothing at all: the usage for a NAME of no format, 55
// for the file read as an output under any of its spellings, 5 for a byte
// an output cannot hold.  The drop file read stays as it was.
TEST_F(WriteRunTest, RefusedRunsWriteNothing) {
  struct Case {
    std::string name;
    std::vector<std::string> arguments;  // before the path of the file read
    int status;
    std::string input = RichDoorSys();
  };
  std::string bell = RichDoorSys();
  bell.replace(bell.find("Jane Q Caller"), 4, "J\x07ne");
  const std::vector<Case> cases = {
      {"no format", {"--write", "DOOR.TXT"}, 201},
      {"a path ending in a separator", {"--write", "DOOR.SYS/"}, 201},
      {"no NAME", {"--write"}, 201},
      {"the file read", {"--write", "CHAIN.TXT", "--write", "../drop/DOOR.SYS"}, 55},
      {"the file read, joined", {"--write=../DROP/door.sys"}, 55},
      {"a control byte", {"--write", "DOOR32.SYS"}, 5, bell},
      {"a control byte, later", {"--write", "DOORFILE.SR", "--write", "CHAIN.TXT"}, 5, bell},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(root / "drop/DOOR.SYS", c.input);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(root / "drop/DOOR.SYS");
    const test::ProcessResult run = Run(arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(ReadFile(root / "drop/DOOR.SYS"), c.input);
    const std::vector<std::string> left = Names(root / "node");
    EXPECT_EQ(left, c.status == 201 ? std::vector<std::string>{} : std::vector<std::string>{"PAXLOR.ERR"});
    std::filesystem::remove(root / "node/PAXLOR.ERR");
  }
  // DOORFILE.SR alone takes the name as it stands, control bytes and all.
  WriteFile(root / "drop/DOOR.SYS", bell);
  EXPECT_EQ(Run({root / "drop/DOOR.SYS"}).status, 0);
}

// Files are written in the order given; where one fails, those before it
// stay written and those after it are never touched.
TEST_F(WriteRunTest, AFailureBetweenTwoFilesLeavesTheFirstWritten) {
  mkdir((root / "node/CHAIN.TXT").c_str(), 0755);
  const test::ProcessResult run =
      Run({"--write", "DOOR.SYS", "--write", "CHAIN.TXT", "--write", "DOOR32.SYS", root / "drop/DOOR.SYS"});
  EXPECT_EQ(run.status, 75) << run.output;
  const std::string written = ReadFile(root / "node/DOOR.SYS");
  EXPECT_EQ(written.rfind("COM2:\r\n19200\r\n", 0), 0u);
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 52) << "whole";
  EXPECT_FALSE(test::Exists(root / "node/DOOR32.SYS"));
  // A directory on the way that is missing is 76, found in any case.
  mkdir((root / "node/Doors").c_str(), 0755);
  EXPECT_EQ(Run({"--write", "doors/door32.sys", root / "drop/DOOR.SYS"}).status, 0);
  EXPECT_TRUE(test::Exists(root / "node/Doors/door32.sys"));
  EXPECT_EQ(Run({"--write", "games/door32.sys", root / "drop/DOOR.SYS"}).status, 76);
}

// The lines that hold a directory name the folder written in as its real
// path, the same for every spelling of it; a folder too long for them is
// 64 before anything is written, a cut one naming another folder.
TEST_F(WriteRunTest, TheDirectoryLinesHoldTheRealDirectory) {
  const bool windows = test::TestsWindowsBinary();
  auto shown = [windows](const std::string& path) { return windows ? WindowsPath(path) : path; };
  auto line = [](const std::string& bytes, int n) {
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) at = bytes.find("\r\n", at) + 2;
    return bytes.substr(at, bytes.find("\r\n", at) - at);
  };
  mkdir((root / "node/sub").c_str(), 0755);
  const test::ProcessResult run = Run({"--write", "DOOR.SYS", "--write", "./door.sys", "--write",
                                       "sub/../CHAIN.TXT", root / "drop/DOOR.SYS"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string door_sys = ReadFile(root / "node/DOOR.SYS");
  EXPECT_EQ(line(door_sys, 33), shown(root / "node"));
  EXPECT_EQ(line(door_sys, 34), shown(root / "node"));
  EXPECT_EQ(line(ReadFile(root / "node/CHAIN.TXT"), 17), shown(root / "node"));
  // On Linux ./door.sys is a spelling of its own; Windows finds DOOR.SYS.
  if (!windows) {
    EXPECT_EQ(ReadFile(root / "node/door.sys"), door_sys);
  }

  const std::string deep = root / ("node/" + std::string(80, 'd'));
  mkdir(deep.c_str(), 0755);
  const std::string output = deep + "/DOOR.SYS";
  const test::ProcessResult refused =
      Run({"--write", deep + "/DOORFILE.SR", "--write", output, root / "drop/DOOR.SYS"});
  EXPECT_EQ(refused.status, 64) << refused.output;
  EXPECT_EQ(Names(deep), std::vector<std::string>{});
  test::ProcessLimits limits;
  limits.merge_stderr = true;
  const test::ProcessResult check = RunRedirected({"--check", "--write", output, root / "drop/DOOR.SYS"},
                                                  root / "node", kFixedClock, limits);
  EXPECT_EQ(check.status, 64);
  EXPECT_EQ(
      Value(check.output, "written").rfind("refused: 64 Bad file name: line 33 would hold the directory", 0),
      0u)
      << check.output;
  // DOORFILE.SR names no directory.
  EXPECT_EQ(Run({"--write", deep + "/DOORFILE.SR", root / "drop/DOOR.SYS"}).status, 0);
}

// An output whose folder is missing: --check tells which, as the run
// fails, with the output's own path.
TEST_F(WriteRunTest, TheCheckTellsTheMissingFolderOfAnOutput) {
  test::ProcessLimits limits;
  limits.merge_stderr = true;
  const test::ProcessResult check = RunRedirected(
      {"--check", "--write", "DOORFILE.SR", "--write", "nodir/sub/DOOR.SYS", "../drop/DOOR.SYS"},
      root / "node", kFixedClock, limits);
  EXPECT_EQ(check.status, 76) << check.output;
  const bool windows = test::TestsWindowsBinary();
  auto shown = [windows](const std::string& path) { return windows ? WindowsPath(path) : path; };
  EXPECT_NE(check.output.find("drop-file: \"" + shown(root / "node/nodir/sub/DOOR.SYS") +
                              "\"\nwritten: refused: 76"),
            std::string::npos)
      << check.output;
  EXPECT_EQ(Value(check.output, "exists-up-to"), "\"" + shown(root / "node") + "\"");
  EXPECT_EQ(Value(check.output, "missing"), windows ? "\"nodir\\sub\"" : "\"nodir/sub\"");
  EXPECT_EQ(Run({"--write", "DOORFILE.SR", "--write", "nodir/sub/DOOR.SYS", "../drop/DOOR.SYS"}).status, 76);
}

// The places of the files written: three a row over rows 19 to 21, the
// ninth telling how many more there are.  A stream gets them as lines.
TEST_F(WriteRunTest, TheScreenHasAPlaceForEachFile) {
  std::vector<std::string> arguments;
  for (const char* name : {"DOOR.SYS", "DOOR32.SYS", "DORINFO1.DEF", "CHAIN.TXT", "CALLINFO.BBS",
                           "SFDOORS.DAT", "DOORFILE.SR", "dorinfoa.def", "DORINFO3.DEF", "DORINFO4.DEF"})
    arguments.insert(arguments.end(), {"--write", name});
  arguments.push_back(root / "drop/DOOR.SYS");
  const test::ProcessResult run = Run(arguments);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string blanks(9, ' ');
  EXPECT_NE(run.output.find(
                "\xFE Reading Door.Sys\r\n\r\n" + blanks +
                "\xFE Writing Door.Sys     \xFE Writing Door32.Sys"
                "   \xFE Writing Dorinfo1.Def\r\n" +
                blanks + "\xFE Writing Chain.Txt    \xFE Writing Callinfo.Bbs \xFE Writing Sfdoors.Dat\r\n" +
                blanks + "\xFE Writing Doorfile.Sr  \xFE Writing DorinfoA.Def \xFE And 2 More\r\n"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(test::Exists(root / "node/DORINFO4.DEF"));
}

// --check tells every file, each line with where it came from, and what
// it cut.
TEST_F(WriteRunTest, TheCheckTellsEachLineAndItsCut) {
  std::string long_name = RichDoorSys();
  long_name.replace(long_name.find("Jane Q Caller"), 13, "Jane Quintessa Caller-Featherstonehaugh");
  WriteFile(root / "drop/DOOR.SYS", long_name);
  test::ProcessLimits limits;
  limits.merge_stderr = true;
  const test::ProcessResult check =
      RunRedirected({"--check", "--write", "DOOR32.SYS", "--write", "DOOR.SYS", root / "drop/DOOR.SYS"},
                    root / "node", kFixedClock, limits);
  EXPECT_EQ(check.status, 0) << check.output;
  const std::string node = test::TestsWindowsBinary() ? WindowsPath(root / "node") : root / "node";
  EXPECT_NE(check.output.find("[output]\ndrop-file: \"" + node + (test::TestsWindowsBinary() ? "\\" : "/") +
                              "DOOR32.SYS\"\n"),
            std::string::npos)
      << check.output;
  EXPECT_EQ(Value(check.output, "line-7"),
            "\"Jane Quintessa Caller-Feathersto\" CR LF, from line 10 of DOOR.SYS; cut to 32 bytes from 39");
  EXPECT_EQ(Value(check.output, "line-4"), "\"PAXLOR\" CR LF, default: DOOR.SYS has no BBS name");
  EXPECT_EQ(Value(check.output, "line-1"), "\"1\" CR LF, from line 1 of DOOR.SYS: the caller is remote");
  EXPECT_EQ(Value(check.output, "write \"DOOR32.SYS\""), "would be created");
  EXPECT_NE(check.output.find("\nline-52: \"0\" CR LF"), std::string::npos) << "DOOR.SYS too";
  EXPECT_EQ(Names(root / "node"), std::vector<std::string>{});
  EXPECT_EQ(Run({"--write", "DOOR32.SYS", root / "drop/DOOR.SYS"}).status, 0);
  EXPECT_NE(ReadFile(root / "node/DOOR32.SYS").find("\r\nJane Quintessa Caller-Feathersto\r\n50\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace paxlor
