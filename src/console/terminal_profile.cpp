#include "console/terminal_profile.h"

#include "console/cp437.h"

namespace paxlor {

TerminalProfile AnsiProfile(int rows, int columns) {
  TerminalProfile p;
  p.rows = rows;
  p.columns = columns;
  p.clear = "\x1b[H\x1b[2J";
  p.hide_cursor = "\x1b[?25l";
  p.show_cursor = "\x1b[?25h";
  p.reset = "\x1b[0m";
  p.bold = "\x1b[1m";
  p.blink = "\x1b[5m";
  p.bell = "\a";
  for (int c = 0; c < 16; ++c) {
    const int ansi = kAnsiOfPcColour[c % 8];
    p.foreground[c] = "\x1b[" + std::to_string(c < 8 ? 30 + ansi : 90 + ansi) + "m";
  }
  for (int c = 0; c < 8; ++c) p.background[c] = "\x1b[" + std::to_string(40 + kAnsiOfPcColour[c]) + "m";
  p.move = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  p.glyphs = Utf8GlyphTable();
  return p;
}

}  // namespace paxlor
