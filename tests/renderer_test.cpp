/*
 * Checks the renderer by the screen its bytes produce rather than by the bytes alone. A test
 * writes through the console, whose Present or Finish makes the renderer send its changes to a
 * string output; the collected text is then fed to a libvterm emulator, and the cells are read
 * back. Tests about cost skip the emulator and look at the text and the number of writes instead.
 * Feeding comes after Finish, since the emulator sees only what has been sent by then.
 */
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "charset/cp437.h"
#include "console/terminal_renderer.h"
#include "platform/terminal.h"
#include "run/screen_layout.h"
#include "support/string_output.h"

namespace paxlor {
namespace {

// A terminal emulator fed with the renderer's bytes.
class Emulator {
 public:
  Emulator(int rows, int columns) : vt_(vterm_new(rows, columns)) {
    // Glyphs such as ■ arrive as several UTF-8 bytes; without this mode each byte would be taken
    // as a character of its own.
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  // The destructor frees the terminal, and its screen with it, so a copy would free both twice.
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  VTermPos Cursor() const {
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    return cursor;
  }
  // Rows and columns count from 1 here, as in the console's MoveCursor, while Cursor returns
  // libvterm's own positions, which count from 0.
  VTermScreenCell At(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// Gives the palette index, or -1 for the terminal's default colour or an RGB one, so an expected 0
// proves that black was asked for explicitly.
int Foreground(const VTermScreenCell& cell) {
  return VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? cell.fg.indexed.idx : -1;
}

int Background(const VTermScreenCell& cell) {
  return VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? cell.bg.indexed.idx : -1;
}

// Members are built in this order, so the profile and the output exist before the renderer that
// uses them. Tests change the profile after that and rely on the renderer seeing the change.
class RendererTest : public ::testing::Test {
 protected:
  TerminalProfile profile = AnsiProfile();
  StringOutput output;
  TerminalRenderer renderer{profile, output};
  TextConsole console{renderer};
};

// Colour 28 is 16 + 12: blink plus bright red. PC and ANSI number red and blue the other way
// round, so PC 12 (8 + 4) is expected as ANSI 9 (8 + 1), PC 9 as 12, and PC 4 as 1.
TEST_F(RendererTest, EveryCellShowsItsGlyphAndColours) {
  console.ClearScreen();
  console.SetColour(28);
  console.WriteText("A");
  console.SetColour(9);
  console.WriteText("\xDA\xFE");
  console.SetColour(4);
  console.WriteText("\x01");
  console.Finish();
  Emulator emulator(25, 80);
  emulator.Feed(output.text);
  struct Expect {
    int column;
    char32_t glyph;
    int foreground;
    bool blink;
  };
  for (const Expect& e : {Expect{1, U'A', 9, true}, Expect{2, U'┌', 12, false}, Expect{3, U'■', 12, false},
                          Expect{4, U'☺', 1, false}}) {
    const VTermScreenCell cell = emulator.At(1, e.column);
    EXPECT_EQ(cell.chars[0], e.glyph) << e.column;
    EXPECT_EQ(Foreground(cell), e.foreground) << e.column;
    EXPECT_EQ(Background(cell), 0) << "the background is always sent";
    EXPECT_EQ(static_cast<bool>(cell.attrs.blink), e.blink) << e.column;
  }
}

TEST_F(RendererTest, BrightColoursUseBoldOnEightColourTerminals) {
  profile.bright_by_bold = true;
  // Colours c and c + 8 get the same sequence, so 14 and 6 both come out as ANSI 3 and only bold
  // can tell them apart.
  for (int c = 0; c < 16; ++c)
    profile.foreground[c] = "\x1b[3" + std::to_string(kAnsiOfPcColour[c % 8]) + "m";
  console.ClearScreen();
  console.SetColour(14);
  console.WriteText("Y");
  console.SetColour(6);
  console.WriteText("y");
  console.Finish();
  Emulator emulator(25, 80);
  emulator.Feed(output.text);
  EXPECT_TRUE(emulator.At(1, 1).attrs.bold);
  EXPECT_EQ(Foreground(emulator.At(1, 1)), 3);
  EXPECT_FALSE(emulator.At(1, 2).attrs.bold);
  EXPECT_EQ(Foreground(emulator.At(1, 2)), 3);
}

TEST_F(RendererTest, SendsOnlyWhatChangedAtFlushPoints) {
  console.ClearScreen();
  console.WriteText(std::string(80, 'x'));
  console.Present();
  const std::size_t first = output.text.size();
  const int writes = output.writes;
  console.Present();
  // The count of writes was taken before this Present, so the check for one more write below also
  // shows that an unchanged screen causes none.
  EXPECT_EQ(output.text.size(), first) << "nothing changed, nothing sent";
  console.MoveCursor(1, 40);
  console.WriteText("y");
  console.Present();
  const std::string change = output.text.substr(first);
  // The console's column 40 is column 39 for the profile's move, which counts from 0.
  EXPECT_EQ(change, profile.move(0, 39) + "y") << "one cell, no attribute change";
  EXPECT_EQ(output.writes, writes + 1);
  // Blanks written over a cleared screen look the same and are not sent.
  console.ClearScreen();
  console.Present();
  const std::size_t cleared = output.text.size();
  console.SetColour(15);
  console.TabToColumn(60);
  console.Present();
  EXPECT_EQ(output.text.size(), cleared);
}

TEST_F(RendererTest, NoCellByteEverReachesTheTerminalAsAControl) {
  console.ClearScreen();
  // A caller's name that tries to drive the terminal: ESC sequences, a C1
  // CSI, backspace, DEL.  The bell byte rings the bell and takes no cell.
  const std::string name =
      "\x1b[2J\x1b]0;owned\x07\x9b"
      "31m\x08\x7f";
  // The literal above is split after \x9b because a hex escape takes in every hex digit that
  // follows, here the 31.
  console.WriteText(name);
  console.Finish();
  Emulator emulator(25, 80);
  emulator.Feed(output.text);
  int column = 1;
  for (char c : name) {
    if (c == '\x07') continue;
    EXPECT_EQ(emulator.At(1, column).chars[0], Cp437Glyph(static_cast<std::uint8_t>(c))) << column;
    ++column;
  }
  EXPECT_EQ(emulator.At(1, 1).chars[0], U'\u2190');
  EXPECT_EQ(emulator.At(2, 1).chars[0], 0u) << "the clear sequence never ran";

  // No glyph of the table holds a C0 or C1 control.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view glyph = profile.glyphs[byte];
    ASSERT_FALSE(glyph.empty()) << byte;
    // The bytes are read as unsigned: a UTF-8 byte from 0x80 up could be negative as a plain char
    // and fail the test for 32.
    for (unsigned char b : glyph) EXPECT_TRUE(b >= 32 && b != 127) << byte;
    // U+0080 to U+009F are encoded as C2 80 to C2 9F, bytes that pass the loop above, so the pair
    // needs a check of its own.
    const bool c1 = glyph.size() == 2 && static_cast<unsigned char>(glyph[0]) == 0xC2 &&
                    static_cast<unsigned char>(glyph[1]) < 0xA0;
    EXPECT_FALSE(c1) << byte;
  }
}

TEST_F(RendererTest, CellsOutsideASmallTerminalAreNotDrawnAndTheEndIsBelowThem) {
  profile.rows = 10;
  profile.columns = 40;
  console.ClearScreen();
  console.MoveCursor(5, 39);
  console.WriteText("abcd");
  console.MoveCursor(20, 1);
  console.WriteText("hidden");
  console.Finish();
  Emulator emulator(10, 40);
  emulator.Feed(output.text);
  // The end of the run at row 20 lies outside: a new line below the window's
  // last row moves everything up one row.
  EXPECT_EQ(emulator.At(4, 39).chars[0], U'a');
  EXPECT_EQ(emulator.At(4, 40).chars[0], U'b');
  // Text that wrapped would have landed on row 6, which is row 5 after the scroll.
  EXPECT_EQ(emulator.At(5, 1).chars[0], 0u) << "c and d fall outside, nothing wraps";
  EXPECT_EQ(output.text.find("hidden"), std::string::npos);
  // Counted from 0, this is the tenth and last row.
  EXPECT_EQ(emulator.Cursor().row, 9);
  EXPECT_EQ(emulator.Cursor().col, 0);
}

TEST_F(RendererTest, AWholeRunScreenIsAFewKibInAFewWrites) {
  CallerSummary caller;
  caller.name = "JOHN DOE";
  caller.baud = "2400";
  caller.port = "1";
  caller.minutes = "45";
  caller.security = "10";
  console.ClearScreen();
  PaintRunScreen(console, caller, " 3:45 pm", "December 21st, 2023", "Sfdoors.Dat");
  console.Present();
  PaintWritingPlace(console, 0, 1, "Doorfile.Sr");
  console.Present();
  PaintFinalStatus(console);
  console.Finish();
  EXPECT_LE(output.text.size(), 6u * 1024);
  EXPECT_LE(output.writes, 3) << "one write per flush point";
}

}  // namespace
}  // namespace paxlor
