/*
 * Builds the expected screen as 25 rows of text and a table of coloured spans, and compares a
 * run's cells with both. The time shown differs from run to run, so ExpectWorkedExample first lets
 * ShownSummary find which of the run's possible readings is on the screen and builds the rows
 * around it. It then goes through the cells one by one for background, colour, boldness and blink.
 */
#include "support/worked_example.h"

#include <gtest/gtest.h>

namespace paxlor::test {

namespace {

// One stretch of a row, with `from` and `to` both included and rows and columns counted from 1, as
// in PtyResult::At. The foreground is a PC colour, which Ansi translates.
struct Colour {
  int row, from, to, foreground;
  bool blink;
};

// The colour of every glyph of the worked example: light red 12 for the
// front frame, red 4 for the back frame, bright white 15 for texts, and
// blinking light green 10 for " Done!".
const std::vector<Colour> kColours = {
    {3, 8, 72, 12, false},  {4, 6, 7, 4, false},    {4, 8, 8, 12, false},   {4, 9, 47, 15, false},
    {4, 72, 72, 12, false}, {5, 6, 6, 4, false},    {5, 8, 8, 12, false},   {5, 9, 56, 15, false},
    {5, 72, 72, 12, false}, {6, 6, 6, 4, false},    {6, 8, 8, 12, false},   {6, 9, 65, 15, false},
    {6, 72, 72, 12, false}, {7, 6, 6, 4, false},    {7, 8, 72, 12, false},  {8, 6, 70, 4, false},
    {10, 1, 80, 15, false}, {11, 1, 80, 15, false}, {12, 1, 80, 15, false}, {13, 1, 80, 15, false},
    {15, 1, 80, 15, false}, {17, 1, 80, 15, false}, {19, 1, 80, 15, false}, {22, 5, 13, 15, false},
    {22, 14, 19, 10, true},
};

}  // namespace

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Nothing is put between "at" and the summary, since one such as " 3:45 pm on ..." brings its own
// blank.
std::string ClockRow(const std::string& summary) { return Blanks(9) + "■ at" + summary + "."; }

std::string ShownSummary(const PtyResult& run) {
  for (const ClockReading& reading : run.clock)
    for (int r = 1; r <= run.rows; ++r)
      if (run.Row(r).find(ClockRow(reading.summary)) != std::string::npos) return reading.summary;
  // When no reading is on the screen, the first still gives the comparison a complete row to fail
  // against.
  return run.clock.empty() ? std::string() : run.clock.front().summary;
}

// The rows of the worked example: JOHN DOE into the door at the time of the
// summary.
std::vector<std::string> WorkedExampleRows(const std::string& summary) {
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
      ClockRow(summary),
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
  // PC colours and ANSI swap the places of red and blue. Light red 12 is 4 plus 8: entry 4 gives
  // 1, and 8 more makes 9.
  return kAnsi[pc_colour % 8] + (pc_colour >= 8 ? 8 : 0);
}

void ExpectRows(const PtyResult& run, const std::vector<std::string>& rows) {
  for (std::size_t r = 0; r < rows.size(); ++r)
    EXPECT_EQ(run.Row(static_cast<int>(r + 1)), rows[r]) << "row " << r + 1;
}

void ExpectWorkedExample(const PtyResult& run, bool bright_by_bold) {
  ExpectRows(run, WorkedExampleRows(ShownSummary(run)));
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const ScreenCell& cell = run.At(r, c);
      EXPECT_EQ(cell.background, 0) << r << "," << c;
      // A blank shows no foreground, so only its background is checked.
      if (cell.glyph == U' ') continue;
      const Colour* expected = nullptr;
      for (const Colour& colour : kColours)
        if (colour.row == r && c >= colour.from && c <= colour.to) expected = &colour;
      // ASSERT_NE leaves the function, so the first stray glyph ends the check and `expected` is
      // not null below.
      ASSERT_NE(expected, nullptr) << "a glyph where none belongs at " << r << "," << c;
      const int pc = expected->foreground;
      if (bright_by_bold) {
        // Light red 12 is expected here as colour 1 in bold, where the other branch expects colour
        // 9.
        EXPECT_EQ(cell.foreground, Ansi(pc % 8)) << r << "," << c;
        EXPECT_EQ(cell.bold, pc >= 8) << r << "," << c;
      } else {
        EXPECT_EQ(cell.foreground, Ansi(pc)) << r << "," << c;
      }
      EXPECT_EQ(cell.blink, expected->blink) << r << "," << c;
    }
  }
}

}  // namespace paxlor::test
