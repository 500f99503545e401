/*
 * Text is first fitted to the line as a whole and then handled byte by byte, either as changes to
 * the cells or as output to the stream; the sink chooses which when the console is made. On the
 * screen, control bytes move the cursor and other bytes fill cells, and the sink sees the cells
 * only when they are presented or at the finish. Each mode keeps its own column. Filling column 80
 * leaves the cursor in a pending state, and the line ends only when something more is written.
 */
#include "console/text_console.h"

#include <algorithm>

#include "errors/numbered_error.h"

namespace paxlor {

namespace {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kHome = 11;
constexpr std::uint8_t kFormFeed = 12;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kRight = 28;
constexpr std::uint8_t kLeft = 29;
constexpr std::uint8_t kUp = 30;
constexpr std::uint8_t kDown = 31;

// The column after the pending wrap: the last character filled column 80.
constexpr int kPendingWrap = kScreenColumns + 1;

// The stops are columns 1, 9, 17 and so on; the pending column 81 counts as one too, which ends a
// tab at the edge of the line.
bool IsTabStop(int column) { return (column - 1) % 8 == 0; }

// A byte that sets the stream column otherwise than one on.
bool MovesStreamColumn(std::uint8_t byte) {
  return byte == kTab || byte == kLineFeed || byte == kHome || byte == kFormFeed || byte == kCarriageReturn;
}

}  // namespace

TextConsole::TextConsole(ConsoleSink& sink) : sink_(sink), stream_mode_(sink.Streams()) {}

void TextConsole::ClearScreen() {
  cells_.fill(Cell{' ', attribute_});
  row_ = 1;
  column_ = 1;
  sink_.Cleared(attribute_);
}

void TextConsole::SetColour(int foreground) {
  if (foreground < 0 || foreground > 31) Raise(5, Step::kSetColour);
  // The low four bits are the foreground, the next three the background, and the top bit is set by
  // colours from 16 up: 20 on background 0 gives 4 + 128 = 132. Cells already written keep their
  // attribute.
  attribute_ =
      static_cast<std::uint8_t>((background_ % 8) * 16 + foreground % 16 + (foreground >= 16 ? 128 : 0));
}

void TextConsole::MoveCursor(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) Raise(5, Step::kMoveCursor);
  // Setting the column also drops a pending wrap.
  row_ = row;
  column_ = column;
}

void TextConsole::WriteText(std::string_view text) {
  if (text.empty()) return;
  FitText(text.size());
  if (!stream_mode_) {
    for (char byte : text) PutOnScreen(static_cast<std::uint8_t>(byte));
    return;
  }
  // The stream takes each run of bytes that move its column by one at once.
  while (!text.empty()) {
    std::size_t run = 0;
    while (run < text.size() && !MovesStreamColumn(static_cast<std::uint8_t>(text[run]))) ++run;
    // The first byte itself moves the column, so it goes alone through the function that knows
    // how.
    if (run == 0) {
      PutInStream(static_cast<std::uint8_t>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    sink_.Stream(text.substr(0, run), stream_column_);
    stream_column_ += static_cast<int>(run);
    text.remove_prefix(run);
  }
}

void TextConsole::WriteLine(std::string_view text) {
  WriteText(text);
  NewLine();
}

void TextConsole::TabToColumn(std::int16_t column) {
  // Zero and negative columns mean 1, and larger ones wrap by the width: 100 becomes 20 and 160
  // becomes 1. From column 30, a tab to 10 starts a new line and writes nine spaces.
  int n = std::max<int>(column, 0);
  if (n > kScreenColumns) n %= kScreenColumns;
  const int target = n == 0 ? 1 : n;
  if (TextColumn() > target) NewLine();
  while (TextColumn() < target) Put(' ');
}

void TextConsole::WriteNumber(std::int16_t value) { WriteText(NumberText(value)); }

void TextConsole::RingBell() { sink_.Bell(); }

void TextConsole::Present() { sink_.Present(cells_); }

void TextConsole::Repaint() {
  // This must come before presenting, or the sink could leave out cells it believes are already
  // shown.
  sink_.Forget();
  sink_.Present(cells_);
}

// The column can be 81 here, when the last character filled the line.
void TextConsole::Finish() { sink_.Finish(cells_, row_, column_); }

// A text that does not fit in the rest of the line starts on the next one,
// unless it already starts at column 1; nothing is ever cut.
void TextConsole::FitText(std::size_t length) {
  // At column 75 there is room for 6, so a text of 7 moves to the next line. Control bytes count
  // towards the length like any others.
  const long room = kScreenColumns - (TextColumn() - 1);
  if (static_cast<long>(length) > room && TextColumn() != 1) NewLine();
}

void TextConsole::Put(std::uint8_t byte) {
  if (stream_mode_)
    PutInStream(byte);
  else
    PutOnScreen(byte);
}

void TextConsole::PutInStream(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  sink_.Stream(byte == kLineFeed || byte == kCarriageReturn ? "\r\n" : std::string_view(&c, 1),
               stream_column_);
  switch (byte) {
    case kLineFeed:
    case kCarriageReturn:
      stream_column_ = 1;
      return;
    case kHome:
    case kFormFeed:
      stream_column_ = 1;
      break;
    case kTab:
      // From column 10 this adds 7 and reaches 17; from a stop it adds a full 8.
      stream_column_ += 8 - (stream_column_ - 1) % 8;
      break;
    default:
      ++stream_column_;
      break;
  }
}

void TextConsole::PutOnScreen(std::uint8_t byte) {
  switch (byte) {
    case kBell:
      RingBell();
      return;
    case kTab:
      // At least one space is written, so a tab from a stop goes on to the next one.
      do ShowGlyph(' ');
      while (!IsTabStop(column_));
      return;
    case kLineFeed:
    case kCarriageReturn:
      LineEnd();
      return;
    case kHome:
      row_ = 1;
      column_ = 1;
      return;
    case kFormFeed:
      ClearScreen();
      return;
    case kRight:
      // Past the right edge the cursor enters the next row, but it stays put on rows 24 and 25.
      if (column_ < kScreenColumns)
        ++column_;
      else if (row_ < kScrollRows)
        ++row_, column_ = 1;
      return;
    case kLeft:
      // Going left from column 1 enters the row above, except from row 1 and from row 25, which
      // the cursor keys do not leave.
      if (column_ > 1)
        column_ = std::min(column_ - 1, kScreenColumns);
      else if (row_ != 1 && row_ != kScreenRows)
        --row_, column_ = kScreenColumns;
      return;
    case kUp:
      if (row_ != 1 && row_ != kScreenRows) --row_;
      return;
    case kDown:
      if (row_ < kScrollRows) ++row_;
      return;
    default:
      ShowGlyph(byte);
      return;
  }
}

void TextConsole::ShowGlyph(std::uint8_t byte) {
  // Waiting until now means that a character in the last column of row 24 does not scroll the
  // screen by itself. It also keeps the index below inside the row, since column 81 would be the
  // first cell of the next one.
  if (column_ == kPendingWrap) LineEnd();
  cells_[CellIndex(row_, column_)] = Cell{byte, attribute_};
  ++column_;
}

void TextConsole::NewLine() {
  if (stream_mode_) {
    sink_.Stream("\r\n", stream_column_);
    stream_column_ = 1;
  } else {
    LineEnd();
  }
}

void TextConsole::LineEnd() {
  if (row_ < kScrollRows) {
    ++row_;
  } else {
    // A line ended on row 25 scrolls the rows above it as well, and the cursor goes to row 24.
    ScrollUp();
    row_ = kScrollRows;
  }
  column_ = 1;
}

void TextConsole::ScrollUp() {
  auto first = cells_.begin();
  auto bottom = first + CellIndex(kScrollRows, 1);
  // Rows 2 to 24 move onto rows 1 to 23, and row 25 is not touched. The ranges overlap, which is
  // fine because the destination starts before the source.
  std::move(first + kScreenColumns, bottom + kScreenColumns, first);
  std::fill(bottom, bottom + kScreenColumns, Cell{' ', attribute_});
}

}  // namespace paxlor
