// The keyboard seam: the terminal on standard input, watched without taking
// keys out of its queue.
#pragma once

#include <termios.h>

#include <cstdint>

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
  // Gives back the terminal mode found at start.  Safe to call twice.
  virtual void Restore() = 0;
  // True once after the run was stopped and continued: the screen may have
  // been drawn over.
  virtual bool Continued() { return false; }
};

class TerminalKeyboard final : public Keyboard {
 public:
  // Reads the mode of standard input when it is a terminal of this run's.
  TerminalKeyboard();
  ~TerminalKeyboard() override;
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;
  TerminalKeyboard(TerminalKeyboard&&) = delete;
  TerminalKeyboard& operator=(TerminalKeyboard&&) = delete;

  // Non-canonical, no echo, no signal keys, no XON/XOFF; type-ahead is
  // kept.
  void Claim();
  const termios* saved() const { return is_terminal_ ? &saved_ : nullptr; }
  const termios* claimed_mode() const { return is_terminal_ ? &claimed_mode_ : nullptr; }

  bool IsTerminal() const override { return is_terminal_; }
  int Pending() override;
  void Wait(std::int64_t nanoseconds) override;
  void Discard() override;
  bool TakeKey() override;
  void Restore() override;
  bool Continued() override;

 private:
  struct OwnTerminal {
    bool is_terminal = false;
    termios mode{};
  };
  static OwnTerminal ReadOwnTerminal();
  explicit TerminalKeyboard(const OwnTerminal& found);

  termios saved_{};  // the mode found at start
  bool is_terminal_ = false;
  termios claimed_mode_{};
};

// The caller's socket (--socket) as a keyboard: a pause ends when more
// bytes wait on it than at its start.  Nothing is ever read from it, so
// what the caller typed stays for the BBS; no wait asks it for a key.
class SocketKeyboard final : public Keyboard {
 public:
  explicit SocketKeyboard(int socket) : socket_(socket) {}
  bool IsTerminal() const override { return true; }
  int Pending() override;
  void Wait(std::int64_t nanoseconds) override;
  void Discard() override {}
  bool TakeKey() override { return true; }
  void Restore() override {}

 private:
  int socket_;
};

}  // namespace paxlor
