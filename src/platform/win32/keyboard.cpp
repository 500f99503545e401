// The keyboard on Windows: the console's input buffer, or the caller's
// socket.  A key is a key-down event with a character: a modifier alone,
// a key's release, the mouse and the window's events are no keys.  The
// events are looked at, not read, so type-ahead stays for the host.
#include "platform/keyboard.h"

#include <winsock2.h>  // and windows.h, after it

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/signals.h"
#include "platform/win32/give_back.h"

namespace paxlor {

namespace {

constexpr std::int64_t kQueuePeriod = 5'000'000;

void Nap(std::int64_t nanoseconds) {
  if (nanoseconds > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
}

// Standard input that is no console: no key is ever seen.
class NoKeyboard final : public Keyboard {
 public:
  bool IsTerminal() const override { return false; }
  int Pending() override { return 0; }
  void Wait(std::int64_t nanoseconds) override { Nap(nanoseconds); }
  void Discard() override {}
  bool TakeKey() override { return true; }
  void Restore() override {}
};

bool IsKey(const INPUT_RECORD& event) {
  return event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
         event.Event.KeyEvent.uChar.UnicodeChar != 0;
}

// The mode found at start, for the control handler to give back.
std::atomic<HANDLE> g_input{nullptr};
std::atomic<DWORD> g_mode{0};

void GiveModeBack() {
  if (const HANDLE input = g_input.load()) SetConsoleMode(input, g_mode.load());
}

class ConsoleKeyboard final : public Keyboard {
 public:
  ConsoleKeyboard(HANDLE input, DWORD mode) : input_(input), mode_(mode) {}
  bool IsTerminal() const override { return true; }

  int Pending() override {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &count) || count == 0) return 0;
    std::array<INPUT_RECORD, 256> events{};
    DWORD seen = 0;
    if (!PeekConsoleInputW(input_, events.data(), static_cast<DWORD>(events.size()), &seen)) return 0;
    int keys = 0;
    for (DWORD i = 0; i < seen; ++i) keys += IsKey(events[i]) ? 1 : 0;
    events_ = count;
    return keys;
  }

  // The input handle stays signalled while any event waits, a key's
  // release too: the buffer is looked at again when its count changes.
  void Wait(std::int64_t nanoseconds) override {
    const std::int64_t nap = nanoseconds > kQueuePeriod ? kQueuePeriod : nanoseconds;
    DWORD count = 0;
    if (GetNumberOfConsoleInputEvents(input_, &count) && count != events_) return;
    Nap(nap);
  }

  void Discard() override { FlushConsoleInputBuffer(input_); }

  bool TakeKey() override {
    for (;;) {
      INPUT_RECORD event{};
      DWORD read = 0;
      if (!ReadConsoleInputW(input_, &event, 1, &read) || read == 0) return true;
      if (IsKey(event)) return true;
    }
  }

  // Ctrl-C comes as a key; the input is neither echoed nor edited.
  void Claim() override {
    g_mode = mode_;
    g_input = input_;
    AddConsoleGiveBack(GiveModeBack);
    SetConsoleMode(
        input_, mode_ & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  }

  void Restore() override {
    if (!given_back_) SetConsoleMode(input_, mode_);
    given_back_ = true;
  }

 private:
  HANDLE input_;
  DWORD mode_;
  DWORD events_ = 0;
  bool given_back_ = false;
};

}  // namespace

std::unique_ptr<Keyboard> StandardInputKeyboard() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode))
    return std::make_unique<NoKeyboard>();
  return std::make_unique<ConsoleKeyboard>(input, mode);
}

int SocketKeyboard::Pending() {
  u_long count = 0;
  if (ioctlsocket(static_cast<SOCKET>(socket_), FIONREAD, &count) != 0) return 0;
  return static_cast<int>(count);
}

void SocketKeyboard::Wait(std::int64_t nanoseconds) {
  Nap(nanoseconds > kQueuePeriod ? kQueuePeriod : nanoseconds);
}

}  // namespace paxlor
