// What a person sees: the real binary in an 80x25 pseudo-terminal, read back
// cell by cell through a terminal emulator.
#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace paxlor {
namespace {

TEST_F(ScreenTest, ALargerTerminalShowsTheScreenAtItsTopLeft) {
  const PtyResult run = Convert(test::TypicalCaller(), 40, 132);
  ASSERT_EQ(run.status, 0);
  ExpectRows(run, WorkedExampleRows(test::ShownSummary(run)));
  // The rows below the 25 of the layout stay empty, and the cursor ends on row 23 as it does on a
  // terminal of the usual size.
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
  // The list counts from 0, so index 2 is row 3. That row holds no clock text, so an empty summary
  // will do.
  EXPECT_EQ(run.Row(3), WorkedExampleRows("")[2]) << "the screen was not cleared";
  EXPECT_EQ(run.At(11, 23).foreground, Ansi(15)) << "nor recoloured";
}

TEST_F(ScreenTest, LayoutEdgeCases) {
  struct Case {
    std::string name;
    std::string caller;
    std::string security;
    // Rows counted from 1 with their expected text; rows not listed are not checked.
    std::vector<std::pair<int, std::string>> rows;
  };
  // Nine blanks, the square and a blank take 11 columns and the text after the name 37, so 32
  // characters end exactly in column 80. With 33, " Minutes Remaining," would reach column 81 and
  // moves to the next row as a whole, pushing the lines after it down.
  const std::string name32(32, 'N');
  const std::string name33(33, 'N');
  // The baud rate belongs in column 34. A 7-character security level ends in column 34 itself, so
  // the baud rate goes to that column of the next row. Byte 12 clears the screen and goes to the
  // top left, so AB vanishes and CD starts row 1, while the parts placed at fixed rows stay where
  // they belong.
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
      // The clock row depends on when the run read the clock, so a match with any of the readings
      // is enough. Other rows give the same text for every reading.
      for (const test::ClockReading& reading : run.clock)
        shown = shown || run.Row(row) == Expected(text, reading);
      EXPECT_TRUE(shown) << "row " << row << ": " << run.Row(row);
    }
    // Even a summary that wraps, clears or scrolls the screen leaves the cursor on the same row.
    EXPECT_EQ(run.cursor_row, 23);
  }
}

}  // namespace
}  // namespace paxlor
