/*
 * Drives a text console of 25 rows by 80 columns and checks the cells, cursor, attributes and
 * raised errors it reports, plus the bells, clears and bytes that reach its sink. The fixture
 * tests use a sink that does not stream, so text lands in cells read back through at() or Rows().
 * The last test turns streaming on, where text leaves as bytes with a column count of its own.
 * Rows and columns count from 1, and column 81 means that row is full and its wrap is still
 * pending.
 */
#include "console/text_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/numbered_error.h"
#include "support/raises.h"

namespace paxlor {
namespace {

class RecordingSink final : public ConsoleSink {
 public:
  explicit RecordingSink(bool streams = false) : streams_(streams) {}
  bool Streams() const override { return streams_; }
  void Cleared(std::uint8_t) override { ++clears; }
  void Present(const Cells&) override { ++presents; }
  void Bell() override {
    ++bells;
    // Bells go into the same string as streamed text, so a comparison also checks where the bell
    // fell among the bytes.
    stream += "<bell>";
  }
  void Stream(std::string_view bytes, int) override { stream += bytes; }
  void Finish(const Cells&, int, int) override {}
  int clears = 0;
  int presents = 0;
  int bells = 0;
  std::string stream;

 private:
  bool streams_;
};

// The text of rows `first` to `last`, trailing blanks removed, joined with
// '|'.
std::string Rows(const TextConsole& console, int first, int last) {
  std::string text;
  for (int r = first; r <= last; ++r) {
    if (r > first) text += '|';
    std::string row;
    // A control byte shown as a glyph enters the text as its raw value.
    for (int c = 1; c <= kScreenColumns; ++c) row += static_cast<char>(console.at(r, c).glyph);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    text += row;
  }
  return text;
}

struct Position {
  int row;
  int column;
};

class ConsoleTest : public ::testing::Test {
 protected:
  // Declared before the console because members are built in this order and the console is
  // constructed from the sink.
  RecordingSink sink;
  TextConsole console{sink};
};

// A macro rather than a function, so that a failure names the line of the check; it needs a
// `console` in scope.
#define EXPECT_AT(r, c)               \
  do {                                \
    EXPECT_EQ(console.row(), (r));    \
    EXPECT_EQ(console.column(), (c)); \
  } while (0)

// In the 100-character case, 80 fill row 1 and 20 go to row 2, which leaves the cursor at column
// 21.
TEST_F(ConsoleTest, FitRuleMovesAWholeTextToTheNextLine) {
  struct Case {
    int column;
    std::string text;
    Position start;  // where the text's first character lands
    Position end;
  };
  const std::vector<Case> cases = {
      {79, "abc", {2, 1}, {2, 4}},                  // 3 characters, room 2: next line
      {78, "abc", {1, 78}, {1, 81}},                // fits exactly: pending wrap
      {1, std::string(100, 'x'), {1, 1}, {2, 21}},  // longer than a line: wraps
      {81, "", {1, 81}, {1, 81}},                   // empty text changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    // Also brings the cursor back to row 1, column 1, which the cases starting at column 1 rely
    // on.
    console.ClearScreen();
    if (c.column > 1) {
      // MoveCursor refuses column 81, so the pending wrap is reached by writing one character at
      // column 80.
      console.MoveCursor(1, c.column == 81 ? 80 : c.column);
      if (c.column == 81) console.WriteText("z");
    }
    console.WriteText(c.text);
    EXPECT_EQ(console.row(), c.end.row);
    EXPECT_EQ(console.column(), c.end.column);
    if (!c.text.empty()) {
      EXPECT_EQ(console.at(c.start.row, c.start.column).glyph, c.text[0]);
    }
  }
}

TEST_F(ConsoleTest, DeferredWrapAdvancesOneRowOnly) {
  // The full row and the line end together move down one row; if the wrap counted as well, "next"
  // would stand on row 3.
  console.WriteLine(std::string(80, 'a'));
  console.WriteText("next");
  EXPECT_EQ(Rows(console, 1, 3), std::string(80, 'a') + "|next|");
  console.ClearScreen();
  console.WriteText(std::string(80, 'b'));
  console.WriteLine("");  // at the pending wrap: exactly one row
  EXPECT_AT(2, 1);
}

TEST_F(ConsoleTest, LineEndsScrollRowsOneTo24AndKeepRow25) {
  console.MoveCursor(25, 1);
  console.WriteText("status");
  for (int r = 1; r <= 24; ++r) {
    console.MoveCursor(r, 1);
    console.WriteText("row" + std::to_string(r));
  }
  console.MoveCursor(24, 1);
  console.WriteLine("");
  EXPECT_AT(24, 1);
  EXPECT_EQ(Rows(console, 1, 1), "row2");
  EXPECT_EQ(Rows(console, 23, 25), "row24||status");
  // A line end on row 25 scrolls rows 1 to 24 once more and leaves the cursor on row 24, so
  // "row24" climbs from row 23 to 22.
  console.MoveCursor(25, 3);
  console.WriteLine("");
  EXPECT_AT(24, 1);
  EXPECT_EQ(Rows(console, 22, 25), "row24|||status");
}

// Targets above 80 wrap by the width (170 - 2 * 80 = 10) and those below 1 count as column 1. A
// target left of the cursor is reached on the next row, while the current column itself needs no
// move.
TEST_F(ConsoleTest, TabToColumn) {
  struct Case {
    int from;
    int target;
    Position end;
  };
  const std::vector<Case> cases = {
      {10, 10, {1, 10}}, {11, 10, {2, 10}}, {1, 10, {1, 10}}, {5, 0, {2, 1}},    {1, 0, {1, 1}},
      {5, -3, {2, 1}},   {1, 81, {1, 1}},   {1, 80, {1, 80}}, {1, 170, {1, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.target));
    console.ClearScreen();
    console.MoveCursor(1, c.from);
    console.TabToColumn(static_cast<std::int16_t>(c.target));
    EXPECT_AT(c.end.row, c.end.column);
  }
  console.ClearScreen();
  console.SetColour(15);
  console.TabToColumn(10);
  EXPECT_EQ(console.at(1, 9).attribute, 15) << "the blanks carry the colour";
}

TEST_F(ConsoleTest, WriteNumberUsesTheNumberTextUnderTheFitRule) {
  EXPECT_EQ(NumberText(53), " 53 ");
  EXPECT_EQ(NumberText(0), " 0 ");
  EXPECT_EQ(NumberText(-7), "-7 ");
  EXPECT_EQ(NumberText(-32768), "-32768 ");
  // Columns 78 to 80 hold three characters and " 53 " has four, so the whole text moves to row 2
  // and keeps its leading blank.
  console.MoveCursor(1, 78);
  console.WriteNumber(53);
  EXPECT_EQ(Rows(console, 1, 2), "| 53");
}

TEST_F(ConsoleTest, ControlBytesAct) {
  console.WriteText("ab\x07");
  EXPECT_EQ(sink.bells, 1);
  EXPECT_AT(1, 3);

  console.ClearScreen();
  console.WriteText("a\tb");  // tab to the next stop
  EXPECT_EQ(console.at(1, 9).glyph, 'b');
  // Two literals, because 'c' is a hex digit and would otherwise be read as part of the escape.
  console.WriteText(
      "\x0b"
      "c");  // home
  EXPECT_EQ(console.at(1, 1).glyph, 'c');
  console.WriteText("\x01\x1b\x08");  // shown as glyphs
  EXPECT_EQ(console.at(1, 2).glyph, 1);
  EXPECT_EQ(console.at(1, 3).glyph, 27);
  EXPECT_EQ(console.at(1, 4).glyph, 8);

  console.MoveCursor(3, 80);
  console.WriteText("\x1c");  // right from column 80: next row
  EXPECT_AT(4, 1);
  console.WriteText("\x1d");  // left from column 1: row above, column 80
  EXPECT_AT(3, 80);
  console.MoveCursor(24, 80);
  console.WriteText("\x1c");  // stays on row 24 (one byte: the fit rule
  console.WriteText("\x1f");  // counts control bytes too)
  EXPECT_AT(24, 80);
  console.MoveCursor(1, 5);
  console.WriteText("\x1e\x1d\x1d");  // up stays on row 1
  EXPECT_AT(1, 3);
  console.MoveCursor(25, 1);
  console.WriteText("\x1e\x1d");  // row 25 stays
  EXPECT_AT(25, 1);

  console.MoveCursor(5, 5);
  // Carriage return and line feed each end the line by themselves.
  console.WriteText("x\ry\nz");
  EXPECT_EQ(Rows(console, 5, 7), "    x|y|z");

  // The explicit clears above may have been counted already, so only the difference is checked.
  const int clears = sink.clears;
  console.SetColour(28);
  // The form feed wipes 'q' and row 25 too, homes the cursor for 'r', and fills the blank cells
  // with the current attribute.
  console.WriteText("q\x0cr");
  EXPECT_EQ(sink.clears, clears + 1);
  EXPECT_EQ(Rows(console, 1, 25), "r" + std::string(24, '|'));
  EXPECT_EQ(console.at(20, 20).attribute, 140);
}

TEST_F(ConsoleTest, ColoursAndRangesRaiseError5) {
  // Colours from 16 up are the blinking ones: 28 gives 28 - 16 + 128 = 140.
  const std::vector<std::pair<int, int>> attributes = {{4, 4},   {7, 7},    {12, 12},
                                                       {15, 15}, {26, 138}, {28, 140}};
  for (auto [colour, attribute] : attributes) {
    console.SetColour(colour);
    EXPECT_EQ(console.attribute(), attribute) << colour;
  }
  console.MoveCursor(3, 4);
  // A refused colour or position must leave the previous one in force; ErrorOf gives 0 when
  // nothing is raised.
  EXPECT_EQ(test::ErrorOf([&] { console.SetColour(32); }), 5);
  EXPECT_EQ(test::ErrorOf([&] { console.SetColour(-1); }), 5);
  EXPECT_EQ(console.attribute(), 140);
  for (auto [r, c] : std::vector<std::pair<int, int>>{{26, 1}, {0, 1}, {1, 0}, {1, 81}})
    EXPECT_EQ(test::ErrorOf([&] { console.MoveCursor(r, c); }), 5);
  EXPECT_AT(3, 4);
  EXPECT_EQ(test::ErrorOf([&] { console.MoveCursor(25, 80); }), 0);
}

TEST(StreamModeTest, TextGoesToTheStreamWithCrLfAndItsOwnColumn) {
  RecordingSink sink(true);
  TextConsole console(sink);
  console.ClearScreen();
  console.SetColour(15);
  console.MoveCursor(22, 5);
  console.WriteLine("Usage");
  console.WriteText("a\nb\rc");
  console.TabToColumn(10);
  // Control bytes pass through unchanged and count one column each, the tab included: eight bytes
  // from column 10 end at 18, and the bell adds none.
  console.WriteText("\x01\x1b[31m\t|");
  console.RingBell();
  EXPECT_EQ(sink.stream, "Usage\r\na\r\nb\r\nc        \x01\x1b[31m\t|<bell>");
  EXPECT_EQ(console.stream_column(), 18);
  // The screen position is not the stream's, and no cell was written.
  EXPECT_EQ(console.row(), 22);
  EXPECT_EQ(console.at(22, 5).glyph, ' ');

  // No wrap at 80: the stream column keeps counting, and the fit rule ends
  // the line first.
  console.WriteLine("");
  // The line end before this put the stream column back to 1, so 90 characters bring it to 91.
  console.WriteText(std::string(90, 'x'));
  EXPECT_EQ(console.stream_column(), 91);
  sink.stream.clear();
  console.WriteText("yz");
  EXPECT_EQ(sink.stream, "\r\nyz");
}

}  // namespace
}  // namespace paxlor
