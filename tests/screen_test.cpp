// What a person sees: the real binary in an 80x25 pseudo-terminal, read back
// cell by cell through a terminal emulator.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "support/files.h"
#include "support/pty_screen.h"

namespace paxlor {
namespace {

using test::PtyOptions;
using test::PtyResult;
using test::RunInPty;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The rows of the worked example: JOHN DOE at 3:45 pm on December 21st, 2023.
std::vector<std::string> WorkedExampleRows() {
  return {
      "",
      "",
      Blanks(7) + "┌" + Repeat("─", 63) + "┐",
      Blanks(5) + "┌─│" + Blanks(26) + "PAXLOR  v1.0ß" + Blanks(24) + "│",
      Blanks(5) + "│ │" + Blanks(17) + "Written By: Vornakel Consulting" + Blanks(15) + "│",
      Blanks(5) + "│ │" + Blanks(10) + "Now writing necessary files, Please stand by..." + Blanks(6) + "│",
      Blanks(5) + "│ └" + Repeat("─", 63) + "┘",
      Blanks(5) + "└" + Repeat("─", 63) + "┘",
      "",
      "    ■ User Information:",
      Blanks(9) + "■ JOHN DOE Into Door With 45 Minutes Remaining,",
      Blanks(9) + "■ at 3:45 pm on December 21st, 2023.",
      Blanks(9) + "■ Security level: 10    ■ Baud Rate: 2400    ■ Comm port: 1",
      "",
      "    ■ File Information:",
      "",
      Blanks(9) + "■ Reading Sfdoors.Dat",
      "",
      Blanks(9) + "■ Writing Doorfile.Sr",
      "",
      "",
      "    ■ Status: Done!",
      "",
      "",
      "",
  };
}

// The terminal's palette number of a PC colour: PC blue 1 is ANSI 4, and so
// on.
int Ansi(int pc_colour) {
  constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc_colour % 8] + (pc_colour >= 8 ? 8 : 0);
}

struct Colour {
  int row, from, to, foreground;
  bool blink;
};

// The colour of every glyph of the worked example: light red 12 for the
// front frame, red 4 for the back frame, bright white 15 for texts, and
// blinking light green 10 for " Done!".
const std::vector<Colour> kWorkedExampleColours = {
    {3, 8, 72, 12, false},  {4, 6, 7, 4, false},    {4, 8, 8, 12, false},   {4, 9, 47, 15, false},
    {4, 72, 72, 12, false}, {5, 6, 6, 4, false},    {5, 8, 8, 12, false},   {5, 9, 56, 15, false},
    {5, 72, 72, 12, false}, {6, 6, 6, 4, false},    {6, 8, 8, 12, false},   {6, 9, 65, 15, false},
    {6, 72, 72, 12, false}, {7, 6, 6, 4, false},    {7, 8, 72, 12, false},  {8, 6, 70, 4, false},
    {10, 1, 80, 15, false}, {11, 1, 80, 15, false}, {12, 1, 80, 15, false}, {13, 1, 80, 15, false},
    {15, 1, 80, 15, false}, {17, 1, 80, 15, false}, {19, 1, 80, 15, false}, {22, 5, 13, 15, false},
    {22, 14, 19, 10, true},
};

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    mkdir((root / "bbs").c_str(), 0755);
    mkdir((root / "node").c_str(), 0755);
  }
  PtyResult Convert(std::vector<std::string> fields, int rows = 25, int columns = 80) {
    test::WriteFile(root / "bbs/SFDOORS.DAT", test::DoorInfo(std::move(fields)));
    PtyOptions options;
    options.arguments = {root / "bbs"};
    options.directory = root / "node";
    options.environment = test::FakeTime("2023-12-21 15:45:12");
    options.rows = rows;
    options.columns = columns;
    return RunInPty(options);
  }
  test::TempDir root;
};

void ExpectRows(const PtyResult& run, const std::vector<std::string>& rows) {
  for (std::size_t r = 0; r < rows.size(); ++r)
    EXPECT_EQ(run.Row(static_cast<int>(r + 1)), rows[r]) << "row " << r + 1;
}

TEST_F(ScreenTest, TheWorkedExample) {
  const PtyResult run = Convert(test::TypicalCaller());
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectRows(run, WorkedExampleRows());
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const test::ScreenCell& cell = run.At(r, c);
      EXPECT_EQ(cell.background, 0) << r << "," << c;
      if (cell.glyph == U' ') continue;
      const Colour* expected = nullptr;
      for (const Colour& colour : kWorkedExampleColours)
        if (colour.row == r && c >= colour.from && c <= colour.to) expected = &colour;
      ASSERT_NE(expected, nullptr) << "a glyph where none belongs at " << r << "," << c;
      EXPECT_EQ(cell.foreground, Ansi(expected->foreground)) << r << "," << c;
      EXPECT_EQ(cell.blink, expected->blink) << r << "," << c;
    }
  }
  EXPECT_EQ(run.cursor_row, 23);
  EXPECT_EQ(run.cursor_column, 1);
  EXPECT_TRUE(run.cursor_visible);
  EXPECT_LE(run.output.size(), 6u * 1024) << "a whole run screen stays compact";
  EXPECT_EQ(test::ReadFile(root / "node/DOORFILE.SR"), "JOHN DOE\r\n1\r\n1\r\n24\r\n2400\r\n1\r\n45\r\n");
}

TEST_F(ScreenTest, ALargerTerminalShowsTheScreenAtItsTopLeft) {
  const PtyResult run = Convert(test::TypicalCaller(), 40, 132);
  ASSERT_EQ(run.status, 0);
  ExpectRows(run, WorkedExampleRows());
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
  EXPECT_EQ(run.Row(3), WorkedExampleRows()[2]) << "the screen was not cleared";
  EXPECT_EQ(run.At(11, 23).foreground, Ansi(15)) << "nor recoloured";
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
       {{11, Blanks(9) + "■ " + name32 + " Into Door With 45 Minutes Remaining,"},
        {12, Blanks(9) + "■ at 3:45 pm on December 21st, 2023."}}},
      {"33-character name",
       name33,
       "10",
       {{11, Blanks(9) + "■ " + name33 + " Into Door With 45"},
        {12, " Minutes Remaining,"},
        {13, Blanks(9) + "■ at 3:45 pm on December 21st, 2023."},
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
        {2, Blanks(9) + "■ at 3:45 pm on December 21st, 2023."},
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
       {{1, WorkedExampleRows()[4]},
        {6, "    ■ User Information:"},
        {7, Blanks(9) + "■"},
        {15, "    ■ File Information:" + Repeat("S", 57)},
        {16, Repeat("S", 80)},
        {17, Blanks(9) + "■ Reading Sfdoors.Dat" + Repeat("S", 50)},
        {21, " Into Door With 45 Minutes Remaining,"},
        {22, "    ■ Status: Done!" + Blanks(19) + ", 2023."},
        {23, WorkedExampleRows()[12]},
        {24, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> fields = test::TypicalCaller();
    fields[1] = c.caller;
    fields[10] = c.security;
    const PtyResult run = Convert(fields);
    ASSERT_EQ(run.status, 0);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(run.Row(row), text) << "row " << row;
    EXPECT_EQ(run.cursor_row, 23);
  }
}

TEST_F(ScreenTest, TermDecidesHowTheScreenIsDrawn) {
  test::WriteFile(root / "bbs/SFDOORS.DAT", test::DoorInfo(test::TypicalCaller()));
  PtyOptions options;
  options.arguments = {root / "bbs"};
  options.directory = root / "node";
  options.environment = test::FakeTime("2023-12-21 15:45:12");

  // No terminfo entry: the built-in ANSI profile draws the same screen.
  options.environment.push_back("TERM=no-such-terminal");
  PtyResult run = RunInPty(options);
  ASSERT_EQ(run.status, 0);
  ExpectRows(run, WorkedExampleRows());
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
