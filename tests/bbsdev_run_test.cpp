// Whole runs on a BBSDEV.DRP: the character set its line 12 names picks
// the glyphs (PAXLOR_CHARSET first), and a file that breaks a rule is
// refused with the line and the rule.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
using test::WriteFile;

const std::string kEnigma = std::string(PAXLOR_DROPFILES) + "/enigma-bbsdev-drp/BBSDEV.DRP";

// The ENiGMA½ file with line `n` replaced.
std::string WithLine(int n, const std::string& text) {
  std::string bytes = ReadFile(kEnigma);
  std::size_t at = 0;
  for (int line = 1; line < n; ++line) at = bytes.find("\r\n", at) + 2;
  bytes.replace(at, bytes.find("\r\n", at) - at, text);
  return bytes;
}

struct BbsdevRunTest : ::testing::Test {
  BbsdevRunTest() {
    mkdir((root / "drop").c_str(), 0755);
    mkdir((root / "node").c_str(), 0755);
  }
  test::TempDir root;
};

// A pipe gets the glyphs of the set line 12 names, unless PAXLOR_CHARSET
// names one; --check tells which rule chose.
TEST_F(BbsdevRunTest, LineTwelvePicksTheGlyphs) {
  struct Case {
    std::string charset;  // line 12
    std::vector<std::string> environment;
    std::string bullet;  // how the screen's bullet goes out
    std::string rule;
  };
  const std::vector<Case> cases = {
      {"UTF-8", {}, "\xE2\x96\xA0", "drop file: BBSDEV.DRP line 12 (\"UTF-8\")"},
      {"IBM437", {}, "\xFE", "drop file: BBSDEV.DRP line 12 (\"IBM437\")"},
      {"windows-1252", {}, "*", "drop file: BBSDEV.DRP line 12 (\"windows-1252\")"},
      {"UTF-8", {"PAXLOR_CHARSET=CP437"}, "\xFE", "PAXLOR_CHARSET"},
      {"IBM437", {"PAXLOR_CHARSET=UTF-8"}, "\xE2\x96\xA0", "PAXLOR_CHARSET"},
      {"UTF-8", {"PAXLOR_CHARSET=NO-SUCH-SET"}, "\xE2\x96\xA0", "drop file: BBSDEV.DRP line 12 (\"UTF-8\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset + (c.environment.empty() ? "" : " with " + c.environment[0]));
    WriteFile(root / "drop/BBSDEV.DRP", WithLine(12, c.charset));
    const test::ProcessResult run = RunRedirected({root / "drop/BBSDEV.DRP"}, root / "node", c.environment);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.bullet + " Reading Bbsdev.Drp\r\n"), std::string::npos) << run.output;
    test::ProcessLimits limits;
    limits.merge_stderr = true;
    const test::ProcessResult check =
        RunRedirected({"--check", root / "drop/BBSDEV.DRP"}, root / "node", c.environment, limits);
    EXPECT_EQ(Value(check.output, "charset-rule"), c.rule) << check.output;
  }
}

// A breach is error 5, logged, with the line and the rule in --check; a
// short file 62.  The name of a file written is the same rule's.
TEST_F(BbsdevRunTest, ABreachIsRefusedWithItsLine) {
  struct Case {
    std::string bytes;
    int status;
    std::string why;
  };
  const std::string enigma = ReadFile(kEnigma);
  const std::vector<Case> cases = {
      {WithLine(12, "KLINGON"), 5, "BBSDEV.DRP line 12 names no known character set"},
      {WithLine(2, "fossil"), 5, "BBSDEV.DRP line 3 is no FOSSIL port from 0 to 254"},
      {WithLine(4, " jcaller"), 5, "BBSDEV.DRP line 4 begins or ends with white space"},
      {enigma.substr(0, enigma.rfind("N\r\n")), 62, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFile(root / "drop/BBSDEV.DRP", c.bytes);
    EXPECT_EQ(RunRedirected({root / "drop/BBSDEV.DRP"}, root / "node").status, c.status);
    test::ProcessLimits limits;
    limits.merge_stderr = true;
    const test::ProcessResult check =
        RunRedirected({"--check", root / "drop/BBSDEV.DRP"}, root / "node", {}, limits);
    EXPECT_EQ(check.status, c.status);
    if (!c.why.empty()) {
      EXPECT_NE(check.output.find(c.why), std::string::npos) << check.output;
    }
  }
  EXPECT_NE(ReadFile(root / "node/PAXLOR.ERR").find("Error Number 5 "), std::string::npos);
}

// A report that goes to a file or a pipe shows paths and BBSDEV.DRP's
// text as their bytes, so that a path can be pasted from it: whether the
// screen's glyphs are UTF-8 (line 12 of the file read) or there are none
// (a DOOR.SYS, the bytes as they are), where the old report showed the
// UTF-8 as code page 437 glyphs or as \xHH.
TEST_F(BbsdevRunTest, AReportToAPipeShowsPathsAsTheirBytes) {
  const bool windows = test::TestsWindowsBinary();
  const std::string folder = "J\xC3\xA9r\xC3\xB4me";
  mkdir((root / ("node/" + folder)).c_str(), 0755);
  const std::string output = folder + (windows ? "\\" : "/") + "BBSDEV.DRP";
  WriteFile(root / "drop/BBSDEV.DRP",
            WithLine(12, "UTF-8").replace(ReadFile(kEnigma).find("jcaller"), 7, folder));
  WriteFile(root / "drop/DOOR.SYS",
            ReadFile(std::string(PAXLOR_DROPFILES) + "/synchronet-door-sys-remote/DOOR.SYS"));
  for (const std::string input : {"BBSDEV.DRP", "DOOR.SYS"}) {
    SCOPED_TRACE(input);
    test::ProcessLimits limits;
    limits.merge_stderr = true;
    const test::ProcessResult check =
        RunRedirected({"--check", "--write", output, root / ("drop/" + input)}, root / "node", {}, limits);
    ASSERT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(Value(check.output, "write \"" + output + "\""), "would be created") << check.output;
    if (input == "BBSDEV.DRP") {
      EXPECT_NE(check.output.find("\nline-4: \"" + folder + "\" CR LF"), std::string::npos) << check.output;
    }
  }
}

}  // namespace
}  // namespace paxlor
