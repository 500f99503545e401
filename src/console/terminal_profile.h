// What the renderer needs to know of a terminal, resolved once at start:
// the control sequences it speaks, its size, and how each code page 437
// glyph is spelled in its character set.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "charset/cp437.h"

namespace paxlor {

struct TerminalProfile {
  int rows = 25;
  int columns = 80;
  std::string clear;
  std::string hide_cursor;
  std::string show_cursor;
  std::string reset;  // all attributes off
  std::string bold;
  std::string blink;
  std::string bell;
  // Indexed by PC colour number.  On terminals with fewer than 16 colours
  // the bright colours 8 to 15 carry their dark colour here and are made
  // bright with `bold`.
  std::array<std::string, 16> foreground;
  std::array<std::string, 8> background;
  bool bright_by_bold = false;
  // Cursor address, zero-based row and column.
  std::function<std::string(int row, int column)> move;
  // The bytes that show each cell byte, one character cell each.
  GlyphTable glyphs;
};

// The ANSI colour number of each PC colour 0 to 7.
inline constexpr std::array<int, 8> kAnsiOfPcColour{0, 4, 2, 6, 1, 5, 3, 7};

// ESC [ row+1 ; column+1 H
std::string AnsiCursorMove(int row, int column);

// A plain ANSI/VT100 terminal with 16 colours and UTF-8 glyphs: the fallback
// when the terminal has no terminfo entry.
TerminalProfile AnsiProfile(int rows = 25, int columns = 80);

}  // namespace paxlor
