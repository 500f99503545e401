// Standard output on Windows.  A pipe or a file gets the stream, as on
// Linux: code page 437 by default, PAXLOR_CHARSET as on Linux.  A console
// is drawn on cell by cell (console_screen.cpp).  The caller's socket, when
// the host passes one, gets the screen of an ansi-bbs terminal.
//
// Every write that may wait is bounded by the output's budget.  A socket
// is written with an OVERLAPPED and a timed wait for its event: WSASend
// first; WriteFile on the same handle where Winsock does not know it (an
// inherited socket under Wine, a layered provider).  A synchronous handle
// (a pipe, a console) is written on a thread of its own, whose write is
// cancelled once the budget is spent.
#include "platform/terminal.h"

#include <io.h>
#include <winsock2.h>  // and windows.h, after it

#include <cstdlib>
#include <memory>
#include <string>

#include "charset/cp437.h"
#include "platform/win32/start_winsock.h"
#include "platform/win32/wide_text.h"

namespace paxlor {

namespace {

DWORD Milliseconds(std::chrono::milliseconds wait) {
  return wait.count() <= 0 ? 0 : wait.count() >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(wait.count());
}

// Closes an event on the way out.
struct Event {
  HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~Event() {
    if (handle != nullptr) CloseHandle(handle);
  }
};

// One overlapped write of the caller's socket, waited for at most `wait`:
// the bytes it took.  `unknown` is set when Winsock does not know the
// socket, so that the next writes go to WriteFile at once.
DWORD SocketWrite(HANDLE handle, std::string_view bytes, std::chrono::milliseconds wait, bool& unknown) {
  Event event;
  if (event.handle == nullptr) return 0;
  OVERLAPPED overlapped{};
  overlapped.hEvent = event.handle;
  DWORD done = 0;
  const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
  if (!unknown) {
    const auto socket = reinterpret_cast<SOCKET>(handle);
    WSABUF buffer{size, const_cast<char*>(bytes.data())};
    if (WSASend(socket, &buffer, 1, &done, 0, &overlapped, nullptr) == 0) return done;
    const int error = WSAGetLastError();
    if (error == WSA_IO_PENDING) {
      if (WaitForSingleObject(event.handle, Milliseconds(wait)) != WAIT_OBJECT_0)
        CancelIoEx(handle, &overlapped);
      DWORD flags = 0;
      return WSAGetOverlappedResult(socket, &overlapped, &done, TRUE, &flags) ? done : 0;
    }
    if (error != WSAENOTSOCK) return 0;
    unknown = true;
  }
  if (WriteFile(handle, bytes.data(), size, &done, &overlapped)) return done;
  if (GetLastError() != ERROR_IO_PENDING) return 0;
  if (WaitForSingleObject(event.handle, Milliseconds(wait)) != WAIT_OBJECT_0) CancelIoEx(handle, &overlapped);
  return GetOverlappedResult(handle, &overlapped, &done, TRUE) ? done : 0;
}

// A write of a synchronous handle, on a thread of its own.  The job owns a
// copy of the bytes: a write that no cancel ends keeps it for as long as
// the process lives.
struct WriteJob {
  HANDLE handle;
  std::string bytes;
  std::size_t done = 0;
  std::wstring text;  // for a console: the bytes as Unicode
};

// Writes until all is written or a write fails: the bytes written.
std::size_t WriteWhole(HANDLE handle, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    const auto size = static_cast<DWORD>(bytes.size() - done);
    if (!WriteFile(handle, bytes.data() + done, size, &wrote, nullptr) || wrote == 0) break;
    done += wrote;
  }
  return done;
}

// Writes the text to a console until all is written or a write fails.
bool WriteConsoleWhole(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    DWORD wrote = 0;
    if (!WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) || wrote == 0)
      return false;
    text.remove_prefix(wrote);
  }
  return true;
}

// A console's text counts as all its bytes, or none.
DWORD WINAPI WriteAll(void* argument) {
  auto* job = static_cast<WriteJob*>(argument);
  if (job->text.empty())
    job->done = WriteWhole(job->handle, job->bytes);
  else
    job->done = WriteConsoleWhole(job->handle, job->text) ? job->bytes.size() : 0;
  return 0;
}

bool IsConsoleHandle(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// The bytes as the Unicode a console shows: UTF-8, or code page 437.
std::wstring ConsoleText(std::string_view bytes, bool utf8) {
  if (utf8) return Wide(bytes);
  std::wstring text;
  for (char c : bytes) {
    // A control byte (a line end, the bell) acts as itself.
    const auto byte = static_cast<std::uint8_t>(c);
    text += byte < 32 || byte == 127 ? static_cast<wchar_t>(byte) : static_cast<wchar_t>(Cp437Glyph(byte));
  }
  return text;
}

// The bytes written within `wait`; a console gets them as `text`.
std::size_t BoundedWrite(HANDLE handle, std::string_view bytes, std::chrono::milliseconds wait,
                         std::wstring text = {}) {
  auto job = std::make_unique<WriteJob>(WriteJob{handle, std::string(bytes), 0, std::move(text)});
  const HANDLE thread = CreateThread(nullptr, 0, WriteAll, job.get(), 0, nullptr);
  if (thread == nullptr) return 0;
  if (WaitForSingleObject(thread, Milliseconds(wait)) != WAIT_OBJECT_0) {
    CancelSynchronousIo(thread);
    // A write that the cancel does not end is left to the end of the
    // process, with its job.
    constexpr DWORD kCancelWait = 1000;
    if (WaitForSingleObject(thread, kCancelWait) != WAIT_OBJECT_0) {
      CloseHandle(thread);
      static_cast<void>(job.release());
      return 0;
    }
  }
  CloseHandle(thread);
  return job->done;
}

}  // namespace

void DescriptorOutput::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  const HANDLE handle = socket_ ? reinterpret_cast<HANDLE>(native_)
                                : reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(native_)));
  if (handle == INVALID_HANDLE_VALUE || wait_left_.count() <= 0) {
    lost_ = true;
    return;
  }
  if (never_waits_) {
    if (WriteWhole(handle, bytes) < bytes.size()) lost_ = true;
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto left = [&] {
    return wait_left_ -
           std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  };
  if (socket_) {
    // Found once: the run has one caller's socket.
    static bool unknown_to_winsock = false;
    while (!bytes.empty() && left().count() > 0) {
      const DWORD wrote = SocketWrite(handle, bytes, left(), unknown_to_winsock);
      if (wrote == 0) break;
      bytes.remove_prefix(wrote);
    }
  } else if (IsConsoleHandle(handle)) {
    bytes.remove_prefix(BoundedWrite(handle, bytes, wait_left_, ConsoleText(bytes, utf8_)));
  } else {
    bytes.remove_prefix(BoundedWrite(handle, bytes, wait_left_));
  }
  wait_left_ = left();
  if (!bytes.empty()) {
    lost_ = true;
    // A reader that took nothing for the whole wait takes nothing more.
    if (wait_left_.count() <= 0) wait_left_ = std::chrono::milliseconds(0);
  }
}

bool TakesUnicodeText(StandardStream stream) {
  return IsConsoleHandle(reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(stream))));
}

bool IsFileOrPipe(StandardStream stream) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(stream)));
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

std::optional<std::pair<int, int>> WindowSize() { return std::nullopt; }

StandardOutputFacts DescribeStandardOutput() {
  StandardOutputFacts facts;
  if (TakesUnicodeText(StandardStream::kOutput)) {
    facts.kind = OutputKind::kTerminal;
    facts.own_console = true;
    return facts;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(1));
  const DWORD type = handle == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(handle);
  facts.kind = type == FILE_TYPE_DISK   ? OutputKind::kFile
               : type == FILE_TYPE_PIPE ? OutputKind::kPipe
                                        : OutputKind::kOther;
  facts.never_waits = type == FILE_TYPE_DISK;
  return facts;
}

std::optional<std::string> TerminalType() { return std::nullopt; }

bool IsOpenSocket(SocketHandle socket) {
  if (socket <= 0) return false;
  StartWinsock();
  // A socket is a handle of the pipe type that answers FIONREAD; Winsock's
  // getsockopt would refuse an inherited one under Wine.
  const auto handle = reinterpret_cast<HANDLE>(socket);
  u_long waiting = 0;
  return GetFileType(handle) == FILE_TYPE_PIPE &&
         ioctlsocket(reinterpret_cast<SOCKET>(handle), FIONREAD, &waiting) == 0;
}

bool InheritsHostSockets() { return true; }

void StartWinsock() {
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

}  // namespace paxlor
