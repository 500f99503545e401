// Windows has no signals: the console's control events stand in for them.
// Ctrl-C is a key (the keyboard clears processed input); Ctrl-Break, the
// console's close, a logoff and a shutdown end the run once any file being
// rewritten is done, with the console given back.
#include "platform/signals.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win32/give_back.h"

namespace paxlor {

namespace {

std::atomic<int> g_holds{0};

// How long an event waits for a file being rewritten: Windows ends a
// process that takes more than about five seconds over a close event.
constexpr std::chrono::milliseconds kHoldWait{4000};

std::atomic<void (*)()> g_give_backs[2] = {nullptr, nullptr};

BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_C_EVENT) return TRUE;  // a key, never an end
  const auto deadline = std::chrono::steady_clock::now() + kHoldWait;
  while (g_holds.load() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (auto& give_back : g_give_backs)
    if (void (*function)() = give_back.load()) function();
  return FALSE;  // the default: the process ends
}

}  // namespace

void AddConsoleGiveBack(void (*give_back)()) {
  for (auto& slot : g_give_backs) {
    void (*empty)() = nullptr;
    if (slot.compare_exchange_strong(empty, give_back)) return;
  }
}

void InstallRunSignals(const GiveBackPlan&) { SetConsoleCtrlHandler(OnControl, TRUE); }

// Windows passes on no signal mask, and a reader that went away fails the
// write.
void TakeStartSignals() {}

void HoldEndingSignals() { ++g_holds; }

void ReleaseEndingSignals() {
  if (g_holds.load() > 0) --g_holds;
}

}  // namespace paxlor
