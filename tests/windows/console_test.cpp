// paxlor.exe on a console of its own, as a sysop's node console or a host
// that gives the door a console window shows it: its cells and colours
// read back with ReadConsoleOutputW, keys put in with WriteConsoleInputW.
// It needs a console: under Wine, a pseudo-terminal (tests/CMakeLists.txt
// runs it in one).
//
//   paxlor_console_tests PAXLOR_EXE HOME [GoogleTest options]
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<std::size_t>(MultiByteToWideChar(
      CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), static_cast<int>(wide.size()))));
  return wide;
}

// A handle the door inherits: a file made anew, or a device such as NUL.
HANDLE Inherited(const std::wstring& path) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherited, CREATE_ALWAYS, 0, nullptr);
}

std::string ReadAll(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return text;
}

// The value of `key` in a report, or "" when it has none.
std::string Value(const std::string& report, const std::string& key) {
  const std::size_t at = report.find("\n" + key + ": ");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 3;
  return report.substr(from, report.find('\n', from) - from);
}

std::string g_paxlor;
std::string g_home;
std::string g_door;

constexpr int kRows = 25;
constexpr int kColumns = 80;

HANDLE Console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

struct Screen {
  std::array<CHAR_INFO, std::size_t{kRows} * kColumns> cells{};
  const CHAR_INFO& At(int row, int column) const {
    return cells[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
  }
  std::wstring Row(int row) const {
    std::wstring text;
    for (int c = 1; c <= kColumns; ++c) text += At(row, c).Char.UnicodeChar;
    return text;
  }
};

class WindowsConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output_ = Console(L"CONOUT$");
    input_ = Console(L"CONIN$");
    if (output_ == INVALID_HANDLE_VALUE || input_ == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console";
    GetConsoleMode(input_, &input_mode_);
    FlushConsoleInputBuffer(input_);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    node_ = std::string(temp) + "paxlor-console-" + std::to_string(GetCurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(node_.c_str(), nullptr);
    // Whatever was shown before goes: blanks in light grey.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output_, &info);
    DWORD done = 0;
    const DWORD size = static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y;
    FillConsoleOutputCharacterW(output_, L' ', size, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(output_, 7, size, COORD{0, 0}, &done);
  }

  void TearDown() override {
    if (door_.hProcess != nullptr) {
      TerminateProcess(door_.hProcess, 1);
      CloseHandle(door_.hProcess);
      CloseHandle(door_.hThread);
    }
    FlushConsoleInputBuffer(input_);
    CloseHandle(output_);
    CloseHandle(input_);
  }

  // Starts paxlor.exe with `tail` in the node directory, on this console.
  void Start(const std::string& tail) {
    std::string command = "\"" + g_paxlor + "\" " + tail;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, node_.c_str(),
                               &startup, &door_))
        << GetLastError();
  }

  // Starts paxlor.exe with the UTF-16 `tail`, standard output and error on
  // `out` and `err` where given (inherited), else on this console.
  void StartWide(const std::wstring& tail, HANDLE out = nullptr, HANDLE err = nullptr) {
    std::wstring command = L"\"" + Wide(g_paxlor) + L"\" " + tail;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE input = INVALID_HANDLE_VALUE;
    if (out != nullptr || err != nullptr) {
      SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
      input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          &inherited, OPEN_EXISTING, 0, nullptr);
      const HANDLE console =
          CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherited, OPEN_EXISTING, 0, nullptr);
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdInput = input;
      startup.hStdOutput = out != nullptr ? out : console;
      startup.hStdError = err != nullptr ? err : console;
    }
    const std::wstring directory = Wide(node_);
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, out != nullptr || err != nullptr, 0,
                               nullptr, directory.c_str(), &startup, &door_))
        << GetLastError();
  }

  // The door's exit status, once it ends within `milliseconds`; -1 while
  // it runs.
  int Ended(DWORD milliseconds) const {
    if (WaitForSingleObject(door_.hProcess, milliseconds) != WAIT_OBJECT_0) return -1;
    DWORD status = 0;
    GetExitCodeProcess(door_.hProcess, &status);
    return static_cast<int>(status);
  }

  Screen Read() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output_, &info);
    Screen screen;
    SMALL_RECT region{info.srWindow.Left, info.srWindow.Top,
                      static_cast<SHORT>(info.srWindow.Left + kColumns - 1),
                      static_cast<SHORT>(info.srWindow.Top + kRows - 1)};
    ReadConsoleOutputW(output_, screen.cells.data(), COORD{kColumns, kRows}, COORD{0, 0}, &region);
    return screen;
  }

  // Waits for `text` on row `row`.
  bool Shows(int row, const std::wstring& text, DWORD milliseconds = 15'000) const {
    for (DWORD waited = 0; waited < milliseconds; waited += 50) {
      if (Read().Row(row).find(text) != std::wstring::npos) return true;
      Sleep(50);
    }
    return false;
  }

  void Put(WCHAR character, WORD key, bool down, DWORD modifiers = 0) const {
    INPUT_RECORD event{};
    event.EventType = KEY_EVENT;
    event.Event.KeyEvent.bKeyDown = down;
    event.Event.KeyEvent.wRepeatCount = 1;
    event.Event.KeyEvent.wVirtualKeyCode = key;
    event.Event.KeyEvent.uChar.UnicodeChar = character;
    event.Event.KeyEvent.dwControlKeyState = modifiers;
    DWORD written = 0;
    WriteConsoleInputW(input_, &event, 1, &written);
  }

  bool CursorVisible() const {
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo(output_, &cursor);
    return cursor.bVisible != FALSE;
  }

  HANDLE output_ = INVALID_HANDLE_VALUE;
  HANDLE input_ = INVALID_HANDLE_VALUE;
  DWORD input_mode_ = 0;
  std::string node_;
  PROCESS_INFORMATION door_{};
};

// The screen of a conversion stands in the console after the run: code
// page 437's glyphs as Unicode, the colours as attributes, blinking shown
// steady; the cursor shows again.
TEST_F(WindowsConsoleTest, TheScreenStandsInCellsAndColours) {
  Start("\"" + g_home + "\"");
  ASSERT_EQ(Ended(20'000), 0);
  const Screen screen = Read();
  const std::wstring frame = std::wstring(7, L' ') + L"\x250C" + std::wstring(63, L'\x2500') + L"\x2510";
  EXPECT_EQ(screen.Row(3).substr(0, frame.size()), frame);
  EXPECT_EQ(screen.At(3, 8).Attributes, FOREGROUND_RED | FOREGROUND_INTENSITY) << "light red";
  EXPECT_EQ(screen.At(4, 6).Char.UnicodeChar, L'\x250C');
  EXPECT_EQ(screen.At(4, 6).Attributes, FOREGROUND_RED) << "red";
  const std::size_t title = screen.Row(4).find(L"PAXLOR  v1.0\x00DF");
  ASSERT_NE(title, std::wstring::npos);
  EXPECT_EQ(screen.At(4, static_cast<int>(title) + 1).Attributes,
            FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY)
      << "bright white";
  bool bullet = false;
  for (int row = 1; row <= kRows; ++row)
    bullet = bullet || screen.Row(row).find(L"\x25A0 ") != std::wstring::npos;
  EXPECT_TRUE(bullet) << "the bullet, 0xFE";
  // The status line blinks: shown steady, without a bright background.
  bool status = false;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const WORD attribute = screen.At(row, column).Attributes;
      EXPECT_EQ(attribute & BACKGROUND_INTENSITY, 0) << row << "," << column;
      status = status || (attribute & 0x0F) == (FOREGROUND_GREEN | FOREGROUND_INTENSITY);
    }
  }
  EXPECT_TRUE(status) << "the status line in light green";
  EXPECT_TRUE(CursorVisible());
  DWORD mode = 0;
  GetConsoleMode(input_, &mode);
  EXPECT_EQ(mode, input_mode_) << "the input mode given back";
}

// The error pause: Ctrl-C, a key's release and a modifier alone are no
// keys; a key ends the pause at once and stays in the buffer for the host.
TEST_F(WindowsConsoleTest, AKeyEndsTheErrorPauseAndStays) {
  Start("\"" + node_ + "\\nowhere\"");
  ASSERT_TRUE(Shows(1, L"PAXLOR: Error Number: 76 Has Occured!"));
  EXPECT_FALSE(CursorVisible()) << "hidden while the screen is drawn";
  DWORD mode = 0;
  GetConsoleMode(input_, &mode);
  EXPECT_EQ(mode & ENABLE_PROCESSED_INPUT, 0U) << "Ctrl-C is a key";
  Put(0, VK_SHIFT, true, SHIFT_PRESSED);
  Put(L'j', 'J', false);
  EXPECT_EQ(Ended(300), -1) << "no key yet";
  Put(L'k', 'K', true);
  const int status = Ended(1000);
  EXPECT_EQ(status, 76) << "the key ended the pause";
  std::array<INPUT_RECORD, 16> events{};
  DWORD count = 0;
  PeekConsoleInputW(input_, events.data(), static_cast<DWORD>(events.size()), &count);
  bool kept = false;
  for (DWORD i = 0; i < count; ++i)
    kept = kept || (events[i].EventType == KEY_EVENT && events[i].Event.KeyEvent.bKeyDown &&
                    events[i].Event.KeyEvent.uChar.UnicodeChar == L'k');
  EXPECT_TRUE(kept) << "the key stays for the host";
  EXPECT_TRUE(CursorVisible());
  GetConsoleMode(input_, &mode);
  EXPECT_EQ(mode, input_mode_) << "the input mode given back";
}

// A Ctrl-C during the pause is a key: it ends the pause, and not the run
// by the console's default.
TEST_F(WindowsConsoleTest, CtrlCIsAKey) {
  Start("\"" + node_ + "\\nowhere\"");
  ASSERT_TRUE(Shows(1, L"PAXLOR: Error Number: 76 Has Occured!"));
  Put(L'\x03', 'C', true, LEFT_CTRL_PRESSED);
  EXPECT_EQ(Ended(1000), 76);
}

// With standard output on NUL, a character device that is no console,
// the fatal report asks for no key: the run ends 255 at once, as Linux's
// does with /dev/null.  The old build waited for a key for ever.
TEST_F(WindowsConsoleTest, ANulOutputNeverWaitsForAKey) {
  CreateDirectoryW(Wide(node_ + "\\PAXLOR.ERR").c_str(), nullptr);  // no log can be written
  const HANDLE null = Inherited(L"NUL");
  StartWide(L"\"" + Wide(node_) + L"\\nowhere\"", null);
  CloseHandle(null);
  EXPECT_EQ(Ended(10'000), 255);
  RemoveDirectoryW(Wide(node_ + "\\PAXLOR.ERR").c_str());
}

// The home as hosts and door scripts quote it ("%~dp0" ends in a
// backslash), in a folder whose name is outside every ANSI code page, and
// one longer than MAX_PATH given with the \\?\ prefix; without the prefix
// that one is refused with 64, and the check says why.
TEST_F(WindowsConsoleTest, HomesAsHostsQuoteThemUnicodeAndLong) {
  const std::wstring dat = Wide(g_home + "\\SFDOORS.DAT");
  const std::wstring spaced = Wide(node_) + L"\\My BBS";
  CreateDirectoryW(spaced.c_str(), nullptr);
  ASSERT_TRUE(CopyFileW(dat.c_str(), (spaced + L"\\SFDOORS.DAT").c_str(), FALSE));
  const std::wstring cyrillic = Wide(node_) + L"\\\x0416\x0443\x0440\x043D\x0430\x043B";
  CreateDirectoryW(cyrillic.c_str(), nullptr);
  ASSERT_TRUE(CopyFileW(dat.c_str(), (cyrillic + L"\\SFDOORS.DAT").c_str(), FALSE));
  std::wstring deep = L"\\\\?\\" + Wide(node_);
  while (deep.size() < 330) {
    deep += L"\\" + std::wstring(40, L'd');
    CreateDirectoryW(deep.c_str(), nullptr);
  }
  ASSERT_TRUE(CopyFileW(dat.c_str(), (deep + L"\\SFDOORS.DAT").c_str(), FALSE));
  struct Case {
    std::wstring tail;
    int status;
  };
  const std::vector<Case> cases = {
      {L"\"" + spaced + L"\\\"", 0}, {L"\"" + spaced + L"\\\\\"", 0},      {cyrillic, 0},
      {L"\"" + deep + L"\"", 0},     {L"\"" + deep.substr(4) + L"\"", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tail.begin(), c.tail.end()));
    const HANDLE null = Inherited(L"NUL");
    StartWide(c.tail, null);
    CloseHandle(null);
    EXPECT_EQ(Ended(20'000), c.status);
    CloseHandle(door_.hProcess);
    CloseHandle(door_.hThread);
    door_ = {};
  }
  const std::wstring report = Wide(node_) + L"\\report.txt";
  const HANDLE err = Inherited(report);
  StartWide(L"--check \"" + deep.substr(4) + L"\"", nullptr, err);
  CloseHandle(err);
  EXPECT_EQ(Ended(20'000), 64);
  EXPECT_NE(Value(ReadAll(report), "why").find("260"), std::string::npos) << ReadAll(report);
}

// Every path --check tells is one that works when pasted: the file read,
// and the drop file it suggests where the home holds no SFDOORS.DAT.
TEST_F(WindowsConsoleTest, TheChecksPathsWorkWhenPasted) {
  const std::string bbs = node_ + "\\bbs";
  CreateDirectoryW(Wide(bbs).c_str(), nullptr);
  ASSERT_TRUE(CopyFileW(Wide(g_home + "\\SFDOORS.DAT").c_str(), Wide(bbs + "\\SFDOORS.DAT").c_str(), FALSE));
  const std::wstring report = Wide(node_) + L"\\report.txt";
  HANDLE err = Inherited(report);
  StartWide(L"--check \"" + Wide(bbs) + L"\"", nullptr, err);
  CloseHandle(err);
  ASSERT_EQ(Ended(20'000), 0);
  EXPECT_EQ(Value(ReadAll(report), "path"), "\"" + bbs + "\\SFDOORS.DAT\"") << ReadAll(report);
  CloseHandle(door_.hProcess);
  CloseHandle(door_.hThread);
  door_ = {};

  const std::string drop = node_ + "\\drop";
  CreateDirectoryW(Wide(drop).c_str(), nullptr);
  const HANDLE door_sys = Inherited(Wide(drop + "\\DOOR.SYS"));
  const std::string lines =
      "COM1:\r\n2400\r\n8\r\n1\r\n2400\r\nY\r\nY\r\nY\r\nY\r\nJOHN DOE\r\nTOWN\r\n"
      "1\r\n1\r\nPASS\r\n10\r\n1\r\n01/01/99\r\n2700\r\n45\r\nGR\r\n";
  DWORD wrote = 0;
  WriteFile(door_sys, lines.data(), static_cast<DWORD>(lines.size()), &wrote, nullptr);
  CloseHandle(door_sys);
  err = Inherited(report);
  StartWide(L"--check \"" + Wide(drop) + L"\"", nullptr, err);
  CloseHandle(err);
  EXPECT_EQ(Ended(20'000), 53);
  const std::string suggestion = Value(ReadAll(report), "try");
  ASSERT_EQ(suggestion, "paxlor \"" + drop + "\\DOOR.SYS\"") << ReadAll(report);
  CloseHandle(door_.hProcess);
  CloseHandle(door_.hThread);
  door_ = {};
  const HANDLE null = Inherited(L"NUL");
  StartWide(Wide(suggestion.substr(7)), null);
  CloseHandle(null);
  EXPECT_EQ(Ended(20'000), 0) << "the suggestion runs";
}

// A console larger than the screen (the test's is 132x50) is cleared
// whole, as a terminal is: nothing stays beside or below the screen.
TEST_F(WindowsConsoleTest, ALargerConsoleIsClearedWhole) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output_, &info);
  if (info.srWindow.Right - info.srWindow.Left < 100 || info.srWindow.Bottom - info.srWindow.Top < 30)
    GTEST_SKIP() << "the console is no larger than the screen";
  DWORD done = 0;
  const COORD beside{static_cast<SHORT>(info.srWindow.Left + 100), static_cast<SHORT>(info.srWindow.Top + 5)};
  const COORD below{static_cast<SHORT>(info.srWindow.Left + 5), static_cast<SHORT>(info.srWindow.Top + 30)};
  FillConsoleOutputCharacterW(output_, L'X', 10, beside, &done);
  FillConsoleOutputCharacterW(output_, L'X', 10, below, &done);
  Start("\"" + g_home + "\"");
  EXPECT_EQ(Ended(20'000), 0);
  for (const COORD at : {beside, below}) {
    WCHAR cell = 0;
    ReadConsoleOutputCharacterW(output_, &cell, 1, at, &done);
    EXPECT_EQ(cell, L' ') << at.X << "," << at.Y;
  }
}

// A console set to UTF-8 (or 1252) gets the version as Unicode: the
// sharp s, and the line end after it.
TEST_F(WindowsConsoleTest, TextsReachTheConsoleAsUnicode) {
  const UINT page = GetConsoleOutputCP();
  SetConsoleOutputCP(65001);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output_, &info);
  SetConsoleCursorPosition(output_, COORD{info.srWindow.Left, info.srWindow.Top});
  Start("--version");
  EXPECT_EQ(Ended(20'000), 0);
  SetConsoleOutputCP(page);
  EXPECT_EQ(Read().Row(1).substr(0, 13), L"PAXLOR v1.0\x00DF ");
  GetConsoleScreenBufferInfo(output_, &info);
  EXPECT_EQ(info.dwCursorPosition.X, info.srWindow.Left) << "the line ended";
  CloseHandle(door_.hProcess);
  CloseHandle(door_.hThread);
  door_ = {};

  // The report on the console: a path in Cyrillic as the name it is.
  const std::wstring cyrillic = Wide(node_) + L"\\\x0416\x0443\x0440\x043D\x0430\x043B";
  CreateDirectoryW(cyrillic.c_str(), nullptr);
  ASSERT_TRUE(
      CopyFileW(Wide(g_home + "\\SFDOORS.DAT").c_str(), (cyrillic + L"\\SFDOORS.DAT").c_str(), FALSE));
  const HANDLE null = Inherited(L"NUL");
  StartWide(L"--check \"" + cyrillic + L"\"", null);
  CloseHandle(null);
  EXPECT_EQ(Ended(20'000), 0);
  GetConsoleScreenBufferInfo(output_, &info);
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y);
  SMALL_RECT whole{0, 0, static_cast<SHORT>(info.dwSize.X - 1), static_cast<SHORT>(info.dwSize.Y - 1)};
  ReadConsoleOutputW(output_, cells.data(), info.dwSize, COORD{0, 0}, &whole);
  std::wstring shown;
  for (const CHAR_INFO& cell : cells) shown += cell.Char.UnicodeChar;
  EXPECT_NE(shown.find(L"path: \"" + cyrillic + L"\\SFDOORS.DAT\""), std::wstring::npos);
}

// The door starts on the console once a key ends the final screen's
// pause, the console's input mode given back; its exit code, in full, is
// the run's.
TEST_F(WindowsConsoleTest, TheDoorStartsOnTheConsoleAndItsExitCodeIsTheRunsInFull) {
  SetEnvironmentVariableA("DOOR_STATUS", "65537");
  Start("\"" + g_home + "\" -- \"" + g_door + "\" @DROPFILE@");
  SetEnvironmentVariableA("DOOR_STATUS", nullptr);
  // Every line of the console's buffer, trailing blanks removed: the door
  // writes below the screen.
  auto lines = [this] {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output_, &info);
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y);
    SMALL_RECT whole{0, 0, static_cast<SHORT>(info.dwSize.X - 1), static_cast<SHORT>(info.dwSize.Y - 1)};
    ReadConsoleOutputW(output_, cells.data(), info.dwSize, COORD{0, 0}, &whole);
    std::vector<std::wstring> rows;
    for (SHORT row = 0; row < info.dwSize.Y; ++row) {
      std::wstring text;
      for (SHORT column = 0; column < info.dwSize.X; ++column)
        text += cells[static_cast<std::size_t>(row) * info.dwSize.X + column].Char.UnicodeChar;
      rows.push_back(text.substr(0, text.find_last_not_of(L' ') + 1));
    }
    return rows;
  };
  auto shown = [&lines](const std::wstring& text) {
    for (const std::wstring& row : lines())
      if (row.find(text) != std::wstring::npos) return true;
    return false;
  };
  bool done = false;
  for (int waited = 0; waited < 15'000 && !(done = shown(L"Done!")); waited += 50) Sleep(50);
  ASSERT_TRUE(done);
  EXPECT_EQ(Ended(300), -1) << "the final screen stays up";
  Put(L'k', 'K', true);
  EXPECT_EQ(Ended(10'000), 65537);
  EXPECT_TRUE(shown(L"arg: " + Wide(node_) + L"\\DOORFILE.SR"));
  EXPECT_TRUE(shown(L"mode: " + std::to_wstring(input_mode_))) << "the input mode given back";
}

// The bridge is for hosts that give pipes or a socket: a console as the
// caller's side is the usage, with nothing written.
TEST_F(WindowsConsoleTest, ABridgeToAConsoleIsTheUsage) {
  Start("--bridge \"" + g_home + "\" -- \"" + g_door + "\"");
  EXPECT_EQ(Ended(20'000), 201);
  EXPECT_EQ(GetFileAttributesA((node_ + "\\DOORFILE.SR").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 3) {
    std::fputs("usage: paxlor_console_tests PAXLOR_EXE HOME [GoogleTest options]\n", stderr);
    return 2;
  }
  g_paxlor = argv[1];
  g_home = argv[2];
  // The tests' door stands beside this program.
  char own[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, own, MAX_PATH);
  g_door = std::string(own, length);
  g_door = g_door.substr(0, g_door.find_last_of("\\/") + 1) + "paxlor_test_door.exe";
  return RUN_ALL_TESTS();
}
