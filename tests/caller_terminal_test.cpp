// The screen as a BBS caller's terminal gets it: PC-ANSI terminals that
// speak code page 437, terminals with padding in their entries, locales
// without the glyphs, small windows, hostile names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/pty_screen.h"
#include "support/worked_example.h"

namespace paxlor {
namespace {

using test::Blanks;
using test::PtyOptions;
using test::PtyResult;

class CallerTerminalTest : public test::BbsFixture {
 protected:
  PtyOptions Options(const std::vector<std::string>& environment, std::string name = "JOHN DOE") {
    std::vector<std::string> fields = test::TypicalCaller();
    fields[1] = std::move(name);
    WriteCaller(fields);
    PtyOptions options;
    options.arguments = {root / "bbs"};
    options.directory = root / "node";
    options.environment = environment;
    return options;
  }
};

// Bytes a terminal acts on, other than the line ends and the bell.
bool HasForeignControl(const std::string& output, bool escapes_allowed) {
  for (unsigned char b : output) {
    if (b == '\r' || b == '\n' || b == '\a' || (escapes_allowed && b == 0x1b)) continue;
    if (b < 32 || b == 127) return true;
  }
  return false;
}

TEST_F(CallerTerminalTest, PcTerminalsGetCodePage437) {
  struct Case {
    std::vector<std::string> environment;
    bool bright_by_bold;
  };
  const std::vector<Case> cases = {
      {{"TERM=pc3"}, true},
      {{"TERM=ansi"}, true},
      {{"TERM=xterm-256color", "PAXLOR_CHARSET=CP437"}, false},
      {{"TERM=pc3", "PAXLOR_CHARSET=ibm437"}, true},
      // No database has this name: it is the built-in pc3.
      {{"TERM=ansi-bbs"}, true},
      // A server without a database: the built-in entries.
      {{"TERM=pc3", "PAXLOR_TEST_NO_TERMINFO_DATABASE=1"}, true},
      {{"TERM=pcansi", "PAXLOR_TEST_NO_TERMINFO_DATABASE=1"}, true},
      {{"TERM=cons25", "PAXLOR_TEST_NO_TERMINFO_DATABASE=1"}, true},
      {{"TERM=ansi", "PAXLOR_TEST_NO_TERMINFO_DATABASE=1"}, true},
      {{"TERM=ansi.sys", "PAXLOR_TEST_NO_TERMINFO_DATABASE=1"}, true},
      {{"TERM=ansi-bbs", "PAXLOR_TEST_NO_TERMINFO_DATABASE=1"}, true},
      {{"TERM=syncterm", "PAXLOR_TEST_NO_TERMINFO_DATABASE=1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.front() + " " + c.environment.back());
    PtyOptions options = Options(c.environment);
    options.cp437 = true;
    const PtyResult run = RunInPty(options);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find('\xE2'), std::string::npos) << "no UTF-8 box lines";
    EXPECT_NE(run.output.find("\xDA\xC4\xC4\xC4"), std::string::npos);
    EXPECT_EQ(run.output.find("\x1b"
                              "c"),
              std::string::npos)
        << "the caller's terminal is never reset";
    test::ExpectWorkedExample(run, c.bright_by_bold);
    EXPECT_EQ(run.cursor_row, 23);
    EXPECT_EQ(run.cursor_column, 1);
  }
}

TEST_F(CallerTerminalTest, TheSettingWinsOverAPcTerminal) {
  const PtyResult run = RunInPty(Options({"TERM=pc3", "PAXLOR_CHARSET=UTF-8", "LANG=C"}));
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("┌───"), std::string::npos);
  test::ExpectWorkedExample(run, true);

  // A setting iconv does not know falls back to the next rule: the PC
  // terminal.
  PtyOptions options = Options({"TERM=pc3", "PAXLOR_CHARSET=NO-SUCH-SET"});
  options.cp437 = true;
  test::ExpectWorkedExample(RunInPty(options), true);
}

// A default server install has ncurses-base (under /lib/terminfo) but not
// ncurses-term (under /usr/share/terminfo): the PC-ANSI types that BBS
// hosts set are drawn all the same, from the entries built in.
TEST_F(CallerTerminalTest, PcTerminalsAreDrawnWithoutNcursesTerm) {
  if (!test::CanHideDirectories()) GTEST_SKIP() << "no mount namespace here (needs root)";
  for (const char* term : {"TERM=pc3", "TERM=ansi-bbs", "TERM=ansi.sys"}) {
    SCOPED_TRACE(term);
    PtyOptions options = Options({term});
    options.cp437 = true;
    options.hidden_directory = "/usr/share/terminfo";
    const PtyResult run = RunInPty(options);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find('\xE2'), std::string::npos) << "no UTF-8 box lines";
    EXPECT_NE(run.output.find("\xDA\xC4\xC4\xC4"), std::string::npos);
    test::ExpectWorkedExample(run, true);
  }
  // Any other name the database lacks gets the plain ANSI profile, in the
  // locale's glyphs.
  PtyOptions options = Options({"TERM=no-such-terminal"});
  options.hidden_directory = "/usr/share/terminfo";
  const PtyResult run = RunInPty(options);
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("┌───"), std::string::npos);
  test::ExpectWorkedExample(run, false);
}

// The terminfo database is the system's, read at run time: an entry of the
// sysop's own in TERMINFO or TERMINFO_DIRS is found too.
TEST_F(CallerTerminalTest, EntriesOfTheSysopsOwnAreFound) {
  const std::string entries = root / "terminfo";
  const std::string compile =
      "infocmp pc3 | sed 's/^pc3|/paxlor-pc|/' | tic -o '" + entries + "' - 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  for (const std::string variable : {"TERMINFO=", "TERMINFO_DIRS="}) {
    SCOPED_TRACE(variable);
    PtyOptions options = Options({"TERM=paxlor-pc", variable + entries});
    options.cp437 = true;
    const PtyResult run = RunInPty(options);
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("\xDA\xC4\xC4\xC4"), std::string::npos) << "a PC terminal";
    test::ExpectWorkedExample(run, true);
  }
}

TEST_F(CallerTerminalTest, AHostileNameNeverDrivesTheTerminal) {
  const std::string name =
      "\x1b]0;owned\x07\x1b[2J\x0e\x0f\x7f"
      "EVIL";
  // On a PC terminal its control bytes show as one-column stand-ins.
  PtyOptions options = Options({"TERM=pc3"}, name);
  options.cp437 = true;
  PtyResult run = RunInPty(options);
  ASSERT_EQ(run.status, 0);
  for (const char* control : {"\x1b]", "\x1b[2J", "\x0e", "\x0f", "\x7f"})
    EXPECT_EQ(run.output.find(control), std::string::npos) << "control " << static_cast<int>(control[0]);
  EXPECT_EQ(run.Row(11), Blanks(9) + "■ <]0;owned<[2Jd*^EVIL Into Door With 45 Minutes Remaining,");
  EXPECT_EQ(run.Row(3), test::WorkedExampleRows("")[2]);

  // On a terminal without cursor addressing the texts go as lines, the
  // glyphs in the terminal's character set.
  run = RunInPty(Options({"TERM=dumb"}, name + "\x0b\x0c\x1b[0m"));
  ASSERT_EQ(run.status, 0);
  EXPECT_FALSE(HasForeignControl(run.output, false));
  EXPECT_NE(run.output.find("■ ←]0;owned←[2J♫☼⌂EVIL♂♀←[0m Into Door"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("┌───"), std::string::npos);
}

TEST_F(CallerTerminalTest, PaddingInTheEntryIsNeverText) {
  const PtyResult run = RunInPty(Options({"TERM=vt100"}));
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find("$<"), std::string::npos);
  test::ExpectRows(run, test::WorkedExampleRows(test::ShownSummary(run)));
}

TEST_F(CallerTerminalTest, EveryRowKeepsItsWidthWithoutTheGlyphs) {
  // ½ ß ─ ■ in the name: transliterated they would take seven columns.
  const PtyResult run = RunInPty(Options({"LC_ALL=C"}, "\xAB\xE1\xC4\xFE"));
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.Row(3), Blanks(7) + "+" + std::string(63, '-') + "+");
  EXPECT_EQ(run.Row(4), Blanks(5) + "+-|" + Blanks(26) + "PAXLOR  v1.0B" + Blanks(24) + "|");
  EXPECT_EQ(run.Row(11), Blanks(9) + "* %B-* Into Door With 45 Minutes Remaining,");
  EXPECT_TRUE(run.Row(12).starts_with(Blanks(9) + "* at") && test::HoldsSummary(run.Row(12), run.clock))
      << run.Row(12);
  EXPECT_EQ(run.Row(22), "    * Status: Done!");
  EXPECT_EQ(run.cursor_row, 23);
}

// A Latin-1 locale is loaded and its character set converted to, by the
// static binary too: what Latin-1 has goes out as its byte, the rest as
// stand-ins.
TEST_F(CallerTerminalTest, ALatin1Locale) {
  const PtyResult run = RunInPty(Options({"LANG=en_US.ISO-8859-1"}, "\x84\x9a"));
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("+---------------"), std::string::npos);
  EXPECT_NE(run.output.find("PAXLOR  v1.0\xDF"), std::string::npos);
  EXPECT_NE(run.output.find("\xE4\xDC Into Door"), std::string::npos) << "ä Ü";
  EXPECT_NE(run.output.find("* Status:"), std::string::npos);
}

TEST_F(CallerTerminalTest, SmallWindowsEndBelowTheDrawing) {
  for (const auto& [rows, columns] : {std::pair{10, 40}, std::pair{5, 20}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    PtyOptions options = Options({});
    options.rows = rows;
    options.columns = columns;
    const PtyResult run = RunInPty(options);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.cursor_row, rows);
    EXPECT_EQ(run.cursor_column, 1);
    EXPECT_EQ(run.Row(rows), "") << "the prompt's line holds nothing drawn";
  }
}

TEST_F(CallerTerminalTest, ANameOfBellsRingsOnce) {
  for (const char* term : {"TERM=xterm-256color", "TERM=dumb"}) {
    SCOPED_TRACE(term);
    const PtyResult run = RunInPty(Options({term}, std::string(32'766, '\a')));
    ASSERT_EQ(run.status, 0);
    EXPECT_GE(run.bells, 1);
    EXPECT_LE(run.bells, 2);
    EXPECT_LT(run.output.size(), 8u * 1024);
    EXPECT_LT(run.seconds, 5.0) << "nothing waits on the bells";
  }
}

// The character sets are built in: the static binary loads no shared
// library for them (the host's gconv modules would bring in a C library it
// was not built with).  Read off its memory map during the error pause.
TEST_F(CallerTerminalTest, NoCharsetLoadsASharedLibrary) {
  auto maps = [&](const std::vector<std::string>& environment) {
    test::PtyOptions options;
    options.arguments = {root / "missing"};
    options.directory = root / "node";
    options.environment = environment;
    options.maps_after = "Has Occured!";
    return test::RunInPty(options).maps;
  };
  const std::string plain = maps({"PAXLOR_CHARSET=CP437"});
  ASSERT_FALSE(plain.empty());
  if (plain.find(".so") != std::string::npos) GTEST_SKIP() << "a dynamic binary";
  const std::vector<std::vector<std::string>> settings = {
      {"PAXLOR_CHARSET=CP850"}, {"PAXLOR_CHARSET=KOI8-R"}, {"LANG=en_US.ISO-8859-1", "TERM=xterm"}};
  for (const std::vector<std::string>& environment : settings) {
    const std::string map = maps(environment);
    ASSERT_FALSE(map.empty()) << environment[0];
    EXPECT_EQ(map.find(".so"), std::string::npos) << environment[0] << "\n" << map;
  }
}

}  // namespace
}  // namespace paxlor
