// The Windows console, drawn cell by cell with WriteConsoleOutputW: each
// glyph as its Unicode character, each PC attribute as the console's own
// (the same colour numbers), blink shown steady.  The console gets no
// control sequence at all, so nothing in a cell can act on it.  At the end
// the cursor shows again at the console's position and the screen stands,
// as on a terminal, until the host draws over it.
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

#include "charset/cp437.h"
#include "platform/terminal.h"
#include "platform/win32/give_back.h"

namespace paxlor {

namespace {

constexpr std::uint8_t kBlinkBit = 0x80;

// What the console showed of its cursor when the run took it; given back
// at the end, and by a Ctrl-Break or a close.
std::atomic<HANDLE> g_console{INVALID_HANDLE_VALUE};
CONSOLE_CURSOR_INFO g_cursor{};

void ShowCursorAgain() {
  const HANDLE console = g_console.load();
  if (console != INVALID_HANDLE_VALUE) SetConsoleCursorInfo(console, &g_cursor);
}

class ConsoleScreen final : public ConsoleSink {
 public:
  explicit ConsoleScreen(HANDLE console) : console_(console) {}
  ~ConsoleScreen() override {
    if (started_) ShowCursorAgain();
  }
  ConsoleScreen(const ConsoleScreen&) = delete;
  ConsoleScreen& operator=(const ConsoleScreen&) = delete;

  // The whole window, however large, as a terminal's clear clears it.
  void Cleared(std::uint8_t attribute) override {
    Start();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console_, &info)) return;
    const auto width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
    for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
      const COORD at{info.srWindow.Left, row};
      DWORD done = 0;
      FillConsoleOutputCharacterW(console_, L' ', width, at, &done);
      FillConsoleOutputAttribute(console_, static_cast<WORD>(attribute & ~kBlinkBit), width, at, &done);
    }
  }
  void Present(const Cells& cells) override {
    Start();
    Draw(cells);
  }
  void Bell() override {
    DWORD wrote = 0;
    WriteConsoleW(console_, L"\a", 1, &wrote, nullptr);
  }
  void Stream(std::string_view, int) override {}
  void Finish(const Cells& cells, int row, int column) override {
    if (!started_) return;
    Draw(cells);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console_, &info);
    const COORD at{static_cast<SHORT>(info.srWindow.Left + std::min(column, kScreenColumns) - 1),
                   static_cast<SHORT>(info.srWindow.Top + row - 1)};
    SetConsoleCursorPosition(console_, at);
    ShowCursorAgain();
    started_ = false;
  }

 private:
  void Start() {
    if (started_) return;
    started_ = true;
    GetConsoleCursorInfo(console_, &g_cursor);
    g_console = console_;
    AddConsoleGiveBack(ShowCursorAgain);
    CONSOLE_CURSOR_INFO hidden = g_cursor;
    hidden.bVisible = FALSE;
    SetConsoleCursorInfo(console_, &hidden);
  }

  // The whole grid at the window's top left, as much of it as the window
  // shows.
  void Draw(const Cells& cells) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console_, &info)) return;
    const int rows = std::min<int>(kScreenRows, info.srWindow.Bottom - info.srWindow.Top + 1);
    const int columns = std::min<int>(kScreenColumns, info.srWindow.Right - info.srWindow.Left + 1);
    if (rows <= 0 || columns <= 0) return;
    std::array<CHAR_INFO, std::size_t{kScreenRows} * kScreenColumns> shown{};
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const Cell cell = cells[static_cast<std::size_t>(r) * kScreenColumns + c];
        CHAR_INFO& out = shown[static_cast<std::size_t>(r) * columns + c];
        out.Char.UnicodeChar = static_cast<WCHAR>(Cp437Glyph(cell.glyph));
        out.Attributes = static_cast<WORD>(cell.attribute & ~kBlinkBit);
      }
    }
    SMALL_RECT region{info.srWindow.Left, info.srWindow.Top,
                      static_cast<SHORT>(info.srWindow.Left + columns - 1),
                      static_cast<SHORT>(info.srWindow.Top + rows - 1)};
    WriteConsoleOutputW(console_, shown.data(), COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)},
                        COORD{0, 0}, &region);
  }

  HANDLE console_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<ConsoleSink> NativeConsoleSink() {
  const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) return nullptr;
  return std::make_unique<ConsoleScreen>(console);
}

}  // namespace paxlor
