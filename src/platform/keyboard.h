// The keyboard seam: the terminal on standard input, or the caller's
// socket, watched without taking keys out of its queue.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/handles.h"

namespace paxlor {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // False when standard input is no terminal, or one whose foreground is
  // another job: then no key is ever seen.
  virtual bool IsTerminal() const = 0;
  // How many bytes wait in the input queue.
  virtual int Pending() = 0;
  // Sleeps at most `nanoseconds`, waking early when input may have arrived.
  virtual void Wait(std::int64_t nanoseconds) = 0;
  // Throws away every waiting key.
  virtual void Discard() = 0;
  // Waits for one key and takes it, without echo.  False when a stop and
  // continue ended the wait first.
  virtual bool TakeKey() = 0;
  // Takes the keyboard for the run: a terminal goes non-canonical, without
  // echo, signal keys or XON/XOFF; type-ahead is kept.
  virtual void Claim() {}
  // Gives back the terminal mode found at start.  Safe to call twice.
  virtual void Restore() = 0;
  // True once after the run was stopped and continued: the screen may have
  // been drawn over.
  virtual bool Continued() { return false; }
};

// The keyboard of standard input: its terminal when that is the run's own
// (the run's controlling terminal with the run in the foreground, or, with
// no controlling terminal, a terminal that no session controls), else a
// keyboard on which no key is ever seen.  Its mode is read now and handed
// to the signal handlers, to be given back; Claim takes it.
std::unique_ptr<Keyboard> StandardInputKeyboard();

// The caller's socket (--socket) as a keyboard: a pause ends when more
// bytes wait on it than at its start.  Nothing is ever read from it, so
// what the caller typed stays for the BBS; no wait asks it for a key.
class SocketKeyboard final : public Keyboard {
 public:
  explicit SocketKeyboard(SocketHandle socket) : socket_(socket) {}
  bool IsTerminal() const override { return true; }
  int Pending() override;
  void Wait(std::int64_t nanoseconds) override;
  void Discard() override {}
  bool TakeKey() override { return true; }
  void Restore() override {}

 private:
  SocketHandle socket_;
};

}  // namespace paxlor
