#include "console/terminal_renderer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace paxlor {

namespace {

static_assert(sizeof(Cell) == 2, "cells compare as bytes");

constexpr std::uint8_t kBackgroundBits = 0x70;
// Cells resent in place of a cursor address (which takes 6 to 8 bytes).
constexpr int kLongestBridge = 4;

bool SameBytes(Cell a, Cell b) { return std::bit_cast<std::uint16_t>(a) == std::bit_cast<std::uint16_t>(b); }

// The first column from `column` on whose cell differs from the one shown,
// or `columns`; four cells at a time.
int NextChanged(const Cell* want, const Cell* have, int column, int columns) {
  constexpr int kCellsAtOnce = sizeof(std::uint64_t) / sizeof(Cell);
  for (; column + kCellsAtOnce <= columns; column += kCellsAtOnce) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, want + column, sizeof a);
    std::memcpy(&b, have + column, sizeof b);
    if (a != b) break;
  }
  while (column < columns && SameBytes(want[column], have[column])) ++column;
  return column;
}

// Two cells look alike when they hold the same glyph in the same colours, or
// when both are blanks on the same background: a blank shows no foreground.
bool LookAlike(Cell a, Cell b) {
  if (a == b) return true;
  return a.glyph == ' ' && b.glyph == ' ' &&
         (a.attribute & kBackgroundBits) == (b.attribute & kBackgroundBits);
}

}  // namespace

TerminalRenderer::TerminalRenderer(const TerminalProfile& profile, ByteOutput& output)
    : profile_(profile), output_(output) {}

void TerminalRenderer::Start() {
  if (started_) return;
  started_ = true;
  pending_.bytes() += profile_.hide_cursor;
}

void TerminalRenderer::Cleared(std::uint8_t attribute) {
  Start();
  clear_pending_ = true;
  clear_attribute_ = attribute;
}

void TerminalRenderer::Forget() {
  if (!started_) return;
  pending_.bytes() += profile_.hide_cursor;
  pen_ = -1;
  Cleared(clear_attribute_);  // the background of the last clear
}

void TerminalRenderer::Present(const Cells& cells) {
  Draw(cells);
  Flush();
}

void TerminalRenderer::Finish(const Cells& cells, int row, int column) {
  if (!started_) return;
  Draw(cells);
  pending_.bytes() += profile_.reset;
  const int r = row - 1;
  const int c = std::min(column, kScreenColumns) - 1;
  if (r < profile_.rows && c < profile_.columns) {
    pending_.bytes() += profile_.move(r, c);
  } else {
    // The cursor's place lies outside the window: what follows starts on a
    // new line below everything drawn, never inside it.
    pending_.bytes() += profile_.move(std::min(kScreenRows, profile_.rows) - 1, 0);
    pending_.bytes() += "\r\n";
  }
  pending_.bytes() += profile_.show_cursor;
  pen_ = -1;
  Flush();
}

void TerminalRenderer::Draw(const Cells& cells) {
  if (clear_pending_) {
    // Only the background of a cleared cell shows; a plain foreground keeps
    // blink and bold from reaching the cleared terminal.
    SetPen(static_cast<std::uint8_t>((clear_attribute_ & kBackgroundBits) | 7));
    pending_.bytes() += profile_.clear;
    shown_.fill(Cell{' ', static_cast<std::uint8_t>(pen_)});
    shown_known_ = true;
    clear_pending_ = false;
    cursor_row_ = cursor_column_ = 0;  // clearing homes the cursor
  }
  const int rows = std::min(kScreenRows, profile_.rows);
  const int columns = std::min(kScreenColumns, profile_.columns);
  for (int r = 0; r < rows; ++r) {
    const auto row_start = static_cast<std::size_t>(r) * kScreenColumns;
    const Cell* const want_row = &cells[row_start];
    Cell* const have_row = &shown_[row_start];
    // A row that holds what the terminal shows is passed over whole.
    if (shown_known_ &&
        std::memcmp(want_row, have_row, sizeof(Cell) * static_cast<std::size_t>(columns)) == 0)
      continue;
    for (int c = shown_known_ ? NextChanged(want_row, have_row, 0, columns) : 0; c < columns;
         c = shown_known_ ? NextChanged(want_row, have_row, c + 1, columns) : c + 1) {
      const Cell want = want_row[c];
      Cell& have = have_row[c];
      if (shown_known_ && LookAlike(want, have)) {
        have = want;  // a blank's foreground does not show: the next frame passes it by
        continue;
      }
      if (r != cursor_row_ || c != cursor_column_) {
        if (!Bridge(cells, r, c)) pending_.bytes() += profile_.move(r, c);
      }
      if (want.attribute != pen_) SetPen(want.attribute);
      pending_.bytes() += profile_.glyphs[want.glyph];
      have = want;
      cursor_row_ = r;
      // After the last column the terminal waits to wrap; address anew.
      cursor_column_ = c + 1 < profile_.columns ? c + 1 : -1;
    }
  }
  shown_known_ = shown_known_ || (rows == kScreenRows && columns == kScreenColumns);
}

// Reaches (row, column) from the cursor on the same row by sending the few
// cells in between again, when that is shorter than a cursor address and
// needs no change of attribute.  The cells look as they did.
bool TerminalRenderer::Bridge(const Cells& cells, int row, int column) {
  if (row != cursor_row_ || cursor_column_ < 0 || cursor_column_ > column) return false;
  const int gap = column - cursor_column_;
  if (gap > kLongestBridge) return false;
  for (int c = cursor_column_; c < column; ++c) {
    const Cell cell = cells[row * kScreenColumns + c];
    if (cell.attribute != pen_ &&
        !(cell.glyph == ' ' && (cell.attribute & kBackgroundBits) == (pen_ & kBackgroundBits)))
      return false;
  }
  for (int c = cursor_column_; c < column; ++c) {
    const Cell cell = cells[row * kScreenColumns + c];
    pending_.bytes() += profile_.glyphs[cell.glyph];
    shown_[row * kScreenColumns + c] = Cell{cell.glyph, static_cast<std::uint8_t>(pen_)};
  }
  return true;
}

void TerminalRenderer::SetPen(std::uint8_t attribute) {
  if (pen_ == attribute) return;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  pending_.bytes() += profile_.reset;
  if (foreground >= 8 && profile_.bright_by_bold) pending_.bytes() += profile_.bold;
  if (attribute & 0x80) pending_.bytes() += profile_.blink;
  pending_.bytes() += profile_.foreground[foreground];
  pending_.bytes() += profile_.background[background];
  pen_ = attribute;
}

}  // namespace paxlor
