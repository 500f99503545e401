// Standard output and the caller's socket as the system tells them: what
// they are, their writes bounded by a budget, the window's size, the
// terminal type; run/console_choice.h chooses from these facts how a run
// draws.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/byte_output.h"
#include "console/text_console.h"
#include "platform/handles.h"

namespace paxlor {

// Standard output (or error) as raw bytes.  A write may block: on a
// terminal that the caller stopped with XOFF, a full pipe, a socket whose
// caller stopped reading (or, in non-blocking mode, be refused until it
// takes more).  All the waits of one output together last at most its
// budget, kWriteWaitBudget (PAXLOR_TEST_OUTPUT_BUDGET milliseconds, for
// tests), so that nobody can hang the node; past it the rest is dropped.
// No flag of the descriptor is changed: other processes share it.
// It writes one of the program's standard streams, or the caller's socket
// that the host passed.
class DescriptorOutput final : public ByteOutput {
 public:
  static constexpr std::chrono::milliseconds kWriteWaitBudget{30'000};
  explicit DescriptorOutput(StandardStream stream);
  explicit DescriptorOutput(SocketHandle socket);
  void Write(std::string_view bytes) override;
  // The descriptor is one whose writes never wait (a regular file, the
  // null device): no time limit is set on them.
  void NeverWaits() { never_waits_ = true; }
  // The bytes are UTF-8 text, not code page 437: told to an output that
  // takes text as Unicode (a Windows console).  Elsewhere the bytes go out
  // as they are.
  void TextIsUtf8() { utf8_ = true; }
  // Some byte was not written.
  bool lost() const { return lost_; }

 private:
  std::intptr_t native_;          // the descriptor, or the socket's handle
  [[maybe_unused]] bool socket_;  // POSIX writes a socket as any descriptor
  std::chrono::milliseconds wait_left_;
  bool lost_ = false;
  bool never_waits_ = false;
  [[maybe_unused]] bool utf8_ = false;
};

// Whether `stream` takes text as Unicode rather than bytes: a Windows
// console (written with WriteConsoleW).  Never on POSIX.
bool TakesUnicodeText(StandardStream stream);

// Whether `stream` is a regular file or a pipe.
bool IsFileOrPipe(StandardStream stream);

// The rows and columns of the terminal on standard output, when it tells.
std::optional<std::pair<int, int>> WindowSize();

// What standard output is.
enum class OutputKind { kTerminal, kFile, kPipe, kSocket, kOther };
inline constexpr std::size_t kOutputKindCount = static_cast<std::size_t>(OutputKind::kOther) + 1;

// What the system tells of standard output.
struct StandardOutputFacts {
  OutputKind kind = OutputKind::kOther;
  bool never_waits = false;  // a regular file or a memory device (/dev/null): writes never wait
  // A console of the system's own, which is drawn on cell by cell
  // (Windows); a terminal elsewhere takes control sequences.
  bool own_console = false;
};
StandardOutputFacts DescribeStandardOutput();

// The terminal type the environment names (TERM); nothing where it names
// none, and on Windows, whose consoles have no terminal type.
std::optional<std::string> TerminalType();

// The sink that draws on the system's own console, cell by cell; nothing
// where the system has none (POSIX: terminals are drawn on with their
// control sequences).
std::unique_ptr<ConsoleSink> NativeConsoleSink();

// Whether `fd` is an open socket (on Windows, a socket's handle; checked
// without Winsock's own list, which an inherited socket is missing from
// under Wine).
bool IsOpenSocket(SocketHandle socket);

// Whether a host hands a door the caller's socket by inheritance, under
// the handle it names (Windows); on Linux hosts pass no socket that way.
bool InheritsHostSockets();

// The waits one output may spend in all: DescriptorOutput::kWriteWaitBudget,
// or PAXLOR_TEST_OUTPUT_BUDGET milliseconds for tests.
std::chrono::milliseconds OutputWaitBudget();

}  // namespace paxlor
