/*
 * Builds a terminal profile from fixed ANSI sequences. AnsiProfile forms the colour strings once,
 * while AnsiCursorMove is stored in the profile and forms an address at each call.
 */
#include "console/terminal_profile.h"

#include "charset/cp437.h"

namespace paxlor {

namespace {

// ESC [ n1 ; n2 ... final
std::string Csi(std::initializer_list<int> numbers, char final) {
  std::string sequence = "\x1b[";
  for (int n : numbers) {
    if (sequence.size() > 2) sequence += ';';
    sequence += std::to_string(n);
  }
  sequence += final;
  return sequence;
}

}  // namespace

std::string AnsiCursorMove(int row, int column) {
  // Filled from the end backwards, because the digits come out lowest first: column 9 is sent as
  // 10, '0' and then '1'. Two numbers of ten digits and the four other characters fit the 24 bytes
  // exactly.
  char move[24];
  char* end = move + sizeof move;
  char* at = end;
  *--at = 'H';
  for (unsigned n = static_cast<unsigned>(column) + 1;; n /= 10) {
    *--at = static_cast<char>('0' + n % 10);
    if (n < 10) break;
  }
  *--at = ';';
  for (unsigned n = static_cast<unsigned>(row) + 1;; n /= 10) {
    *--at = static_cast<char>('0' + n % 10);
    if (n < 10) break;
  }
  *--at = '[';
  *--at = '\x1b';
  return std::string(at, end);
}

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
    // PC colour 4 maps to ANSI 1 and gives 31; its bright form, 12, gives 91.
    p.foreground[c] = Csi({c < 8 ? 30 + ansi : 90 + ansi}, 'm');
  }
  for (int c = 0; c < 8; ++c) p.background[c] = Csi({40 + kAnsiOfPcColour[c]}, 'm');
  p.move = AnsiCursorMove;
  p.glyphs = Utf8GlyphTable();
  return p;
}

}  // namespace paxlor
