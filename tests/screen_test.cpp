// What a person sees: the real binary in an 80x25 pseudo-terminal, read back
// cell by cell through a terminal emulator.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "support/files.h"
#include "support/pty_screen.h"
#include "support/worked_example.h"

namespace paxlor {
namespace {

using test::PtyOptions;
using test::PtyResult;
using test::RunInPty;

using test::Ansi;
using test::Blanks;
using test::Repeat;
using test::WorkedExampleRows;

class ScreenTest : public test::BbsFixture {
 protected:
  PtyResult Convert(const std::vector<std::string>& fields, int rows = 25, int columns = 80) {
    WriteCaller(fields);
    PtyOptions options;
    options.arguments = {root / "bbs"};
    options.directory = root / "node";
    options.rows = rows;
    options.columns = columns;
    return RunInPty(options);
  }
};

using test::ExpectRows;

TEST_F(ScreenTest, TheWorkedExample) {
  const PtyResult run = Convert(test::TypicalCaller());
  ASSERT_EQ(run.status, 0) << run.output;
  test::ExpectWorkedExample(run, false);
  EXPECT_EQ(run.cursor_row, 23);
  EXPECT_EQ(run.cursor_column, 1);
  EXPECT_TRUE(run.cursor_visible);
  EXPECT_LE(run.output.size(), 6u * 1024) << "a whole run screen stays compact";
  EXPECT_EQ(test::ReadFile(root / "node/DOORFILE.SR"), "JOHN DOE\r\n1\r\n1\r\n24\r\n2400\r\n1\r\n45\r\n");
}

TEST_F(ScreenTest, ALargerTerminalShowsTheScreenAtItsTopLeft) {
  const PtyResult run = Convert(test::TypicalCaller(), 40, 132);
  ASSERT_EQ(run.status, 0);
  ExpectRows(run, WorkedExampleRows(test::ShownSummary(run)));
  for (int r = 26; r <= 40; ++r) EXPECT_EQ(run.Row(r), "") << r;
  EXPECT_EQ(run.cursor_row, 23);
  EXPECT_EQ(run.cursor_column, 1);
}

TEST_F(ScreenTest, ANameWithEscapeSequencesShowsThemAsGlyphs) {
  std::vector<std::string> fields = test::TypicalCaller();
  fields[1] = "\x1b[2J\x1b[31mEVIL\x1b]0;x";
  const PtyResult run = Convert(fields);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.Row(11), Blanks(9) + "■ ←[2J←[31mEVIL←]0;x Into Door With 45 Minutes Remaining,");
  EXPECT_EQ(run.Row(3), WorkedExampleRows("")[2]) << "the screen was not cleared";
  EXPECT_EQ(run.At(11, 23).foreground, Ansi(15)) << "nor recoloured";
}

// The rows that hold the wall clock's summary, which a test knows only
// after the run: the row itself, and the status line written over it.
const std::string kClockRow = "<clock row>";
const std::string kStatusOverClockRow = "<status over the clock row>";

std::string Expected(const std::string& text, const test::ClockReading& reading) {
  const std::string clock = test::ClockRow(reading.summary);
  if (text == kClockRow) return clock;
  // Column 39 on, past the status text ("■" is three bytes of UTF-8).
  if (text == kStatusOverClockRow) return "    ■ Status: Done!" + Blanks(19) + clock.substr(38 + 2);
  return text;
}

TEST_F(ScreenTest, LayoutEdgeCases) {
  struct Case {
    std::string name;
    std::string caller;
    std::string security;
    std::vector<std::pair<int, std::string>> rows;
  };
  const std::string name32(32, 'N');
  const std::string name33(33, 'N');
  const std::vector<Case> cases = {
      {"32-character name",
       name32,
       "10",
       {{11, Blanks(9) + "■ " + name32 + " Into Door With 45 Minutes Remaining,"}, {12, kClockRow}}},
      {"33-character name",
       name33,
       "10",
       {{11, Blanks(9) + "■ " + name33 + " Into Door With 45"},
        {12, " Minutes Remaining,"},
        {13, kClockRow},
        {14, Blanks(9) + "■ Security level: 10    ■ Baud Rate: 2400    ■ Comm port: 1"},
        {15, "    ■ File Information:"}}},
      {"7-character security level",
       "JOHN DOE",
       "1234567",
       {{13, Blanks(9) + "■ Security level: 1234567"},
        {14, Blanks(33) + "■ Baud Rate: 2400    ■ Comm port: 1"},
        {15, "    ■ File Information:"}}},
      {"byte 12 in a name",
       "AB\x0c"
       "CD",
       "10",
       {{1, "CD Into Door With 45 Minutes Remaining,"},
        {2, kClockRow},
        {3, Blanks(9) + "■ Security level: 10    ■ Baud Rate: 2400    ■ Comm port: 1"},
        {4, ""},
        {15, "    ■ File Information:"},
        {17, Blanks(9) + "■ Reading Sfdoors.Dat"},
        {19, Blanks(9) + "■ Writing Doorfile.Sr"},
        {22, "    ■ Status: Done!"}}},
      // A name too long for row 11 starts on row 12 and fills rows 12 to 24
      // to the last column: four line ends on row 24 follow, and everything
      // moves up four rows.
      {"a summary that scrolls",
       std::string(13 * 80, 'S'),
       "10",
       {{1, WorkedExampleRows("")[4]},
        {6, "    ■ User Information:"},
        {7, Blanks(9) + "■"},
        {15, "    ■ File Information:" + Repeat("S", 57)},
        {16, Repeat("S", 80)},
        {17, Blanks(9) + "■ Reading Sfdoors.Dat" + Repeat("S", 50)},
        {21, " Into Door With 45 Minutes Remaining,"},
        {22, kStatusOverClockRow},
        {23, WorkedExampleRows("")[12]},
        {24, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> fields = test::TypicalCaller();
    fields[1] = c.caller;
    fields[10] = c.security;
    const PtyResult run = Convert(fields);
    ASSERT_EQ(run.status, 0);
    for (const auto& [row, text] : c.rows) {
      bool shown = false;
      for (const test::ClockReading& reading : run.clock)
        shown = shown || run.Row(row) == Expected(text, reading);
      EXPECT_TRUE(shown) << "row " << row << ": " << run.Row(row);
    }
    EXPECT_EQ(run.cursor_row, 23);
  }
}

TEST_F(ScreenTest, TermDecidesHowTheScreenIsDrawn) {
  test::WriteFile(root / "bbs/SFDOORS.DAT", test::DoorInfo(test::TypicalCaller()));
  PtyOptions options;
  options.arguments = {root / "bbs"};
  options.directory = root / "node";

  // No terminfo entry: the built-in ANSI profile draws the same screen.
  options.environment.push_back("TERM=no-such-terminal");
  PtyResult run = RunInPty(options);
  ASSERT_EQ(run.status, 0);
  ExpectRows(run, WorkedExampleRows(test::ShownSummary(run)));
  EXPECT_EQ(run.At(22, 15).foreground, Ansi(10));
  EXPECT_TRUE(run.At(22, 15).blink);

  // A terminal that cannot address the cursor gets the texts as lines, in
  // its own character set.
  options.environment.back() = "TERM=dumb";
  run = RunInPty(options);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_NE(run.output.find("■ JOHN DOE Into Door With 45 Minutes Remaining,\r"), std::string::npos);
}

TEST_F(ScreenTest, TheErrorScreen) {
  PtyOptions options;
  options.arguments = {root / "missing"};
  options.directory = root / "node";
  const PtyResult run = RunInPty(options);
  EXPECT_EQ(run.status, 76);
  EXPECT_EQ(run.Row(1), " PAXLOR: Error Number: 76 Has Occured!");
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(run.Row(r), "") << r;
  for (int c = 2; c <= 38; ++c) {
    const test::ScreenCell& cell = run.At(1, c);
    if (cell.glyph == U' ') continue;
    const bool number = c == 24 || c == 25;
    EXPECT_EQ(cell.foreground, Ansi(number ? 12 : 15)) << c;
    EXPECT_EQ(cell.blink, number) << c;
  }
  EXPECT_GE(run.bells, 1);
  EXPECT_EQ(run.cursor_row, 2);
  EXPECT_EQ(run.cursor_column, 1);
  EXPECT_TRUE(run.cursor_visible);
}

TEST_F(ScreenTest, TheUsageScreen) {
  PtyOptions options;
  options.directory = root / "node";
  const PtyResult run = RunInPty(options);
  EXPECT_EQ(run.status, 201);
  EXPECT_EQ(run.Row(1), "Usage: PAXLOR (Path to SF home directory).");
  EXPECT_EQ(run.Row(2), "Error 201.");
  EXPECT_EQ(run.At(1, 1).foreground, 7);
  EXPECT_EQ(run.cursor_row, 3);
  EXPECT_EQ(run.cursor_column, 1);
  EXPECT_TRUE(run.cursor_visible);
}

TEST_F(ScreenTest, TheFatalReportAsksForAKeyOnATerminal) {
  test::WriteFile(root / "node/PAXLOR.ERR", "");
  chmod((root / "node/PAXLOR.ERR").c_str(), 0444);
  PtyOptions options;
  options.arguments = {root / "missing"};
  options.directory = root / "node";
  options.key = "k";
  options.key_after = "Hit any key to return to system";
  const PtyResult run = RunInPty(options);
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.output.find("Path/File access error in line No line number in module PAXLOR   at address "),
            std::string::npos);
  EXPECT_LT(run.seconds_after_key, 1.0);
  EXPECT_EQ(run.left_in_input, "") << "the key was taken";
  EXPECT_EQ(test::ReadFile(root / "node/PAXLOR.ERR"), "");
}

}  // namespace
}  // namespace paxlor
