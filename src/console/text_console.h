// The text console: an 80x25 grid of code page 437 cells with a cursor and a
// colour, changed only through its eight operations.
//
// The console is a model.  It knows nothing of terminals: at its flush
// points it hands the whole grid to a ConsoleSink, which decides what (if
// anything) the outside world gets to see.  In stream mode the written bytes
// go to the sink as a byte stream instead of into the cells.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace paxlor {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
// Rows 1 to 24 scroll; row 25 stands outside the scrolling area.
inline constexpr int kScrollRows = 24;

struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t attribute = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

using Cells = std::array<Cell, std::size_t{kScreenRows} * kScreenColumns>;

// A blank screen in the PC's default colours, made when the program is
// compiled: a grid starts as a copy of it.
inline constexpr Cells kBlankCells = [] {
  Cells cells;
  cells.fill(Cell{});
  return cells;
}();

inline constexpr int CellIndex(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }

// Where the console's changes go.  The console calls these only at its own
// flush points, so a sink may batch everything in between.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  // The whole screen was blanked in `attribute` (the terminal must clear
  // everything it shows, not only the 80x25 cells).
  virtual void Cleared(std::uint8_t attribute) = 0;
  // A flush point: make the outside match `cells`.
  virtual void Present(const Cells& cells) = 0;
  // Sound the bell, after what the console shows at the next flush point.
  virtual void Bell() = 0;
  // Whether the sink takes a stream: the text operations' bytes as lines,
  // in place of the cells.  The console works in the mode its sink says.
  virtual bool Streams() const { return false; }
  // Stream mode: bytes written by the text operations, in order, starting
  // at stream column `column` (a tab is expanded from it).
  virtual void Stream(std::string_view bytes, int column) = 0;
  // The end of the run: present `cells` and leave the cursor visible at
  // (row, column).
  virtual void Finish(const Cells& cells, int row, int column) = 0;
  // What the outside shows is no longer known (another program drew on
  // the terminal): the next flush point sends everything again.
  virtual void Forget() {}
};

class TextConsole {
 public:
  explicit TextConsole(ConsoleSink& sink);

  void ClearScreen();
  void SetColour(int foreground);
  void MoveCursor(int row, int column);
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text);
  void TabToColumn(std::int16_t column);
  void WriteNumber(std::int16_t value);
  void RingBell();

  // A flush point: before a wait, and before anything else reaches stdout.
  void Present();
  // The end of the run; the cursor shows again at the console's position.
  void Finish();
  // Draws the whole screen again, over whatever the terminal shows now.
  void Repaint();

  bool stream_mode() const { return stream_mode_; }
  const Cells& cells() const { return cells_; }
  Cell at(int row, int column) const { return cells_[CellIndex(row, column)]; }
  int row() const { return row_; }
  int column() const { return column_; }
  std::uint8_t attribute() const { return attribute_; }
  int stream_column() const { return stream_column_; }

 private:
  int TextColumn() const { return stream_mode_ ? stream_column_ : column_; }
  void FitText(std::size_t length);
  void Put(std::uint8_t byte);
  void PutOnScreen(std::uint8_t byte);
  void PutInStream(std::uint8_t byte);
  void ShowGlyph(std::uint8_t byte);
  void NewLine();
  void LineEnd();
  void ScrollUp();

  ConsoleSink& sink_;
  const bool stream_mode_;
  Cells cells_ = kBlankCells;
  int row_ = 1;
  int column_ = 1;
  int background_ = 0;
  std::uint8_t attribute_ = 7;
  int stream_column_ = 1;
};

}  // namespace paxlor
