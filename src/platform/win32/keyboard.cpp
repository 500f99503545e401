#include "platform/keyboard.h"

#include <winsock2.h>

#include <chrono>
#include <thread>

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

}  // namespace

// The console keyboard is not built yet: a console's keys are not watched.
std::unique_ptr<Keyboard> StandardInputKeyboard() { return std::make_unique<NoKeyboard>(); }

int SocketKeyboard::Pending() {
  u_long count = 0;
  if (ioctlsocket(static_cast<SOCKET>(socket_), FIONREAD, &count) != 0) return 0;
  return static_cast<int>(count);
}

void SocketKeyboard::Wait(std::int64_t nanoseconds) {
  Nap(nanoseconds > kQueuePeriod ? kQueuePeriod : nanoseconds);
}

}  // namespace paxlor
