#include "platform/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "charset/named_charsets.h"
#include "console/terminfo_profile.h"
#include "platform/locale.h"
#include "platform/posix/signal_state.h"
#include "platform/signals.h"
#include "platform/terminfo.h"

namespace paxlor {

DescriptorOutput::DescriptorOutput(StandardStream stream)
    : native_(static_cast<int>(stream)), socket_(false), wait_left_(OutputWaitBudget()) {}

DescriptorOutput::DescriptorOutput(SocketHandle socket)
    : native_(socket), socket_(true), wait_left_(OutputWaitBudget()) {}

void DescriptorOutput::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  const int fd = static_cast<int>(native_);
  if (wait_left_.count() <= 0) {
    lost_ = true;
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  // Without a timer only a non-blocking descriptor's waits are bounded.
  const bool armed = !never_waits_ && ArmDeadline(wait_left_);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR && !DeadlinePassed()) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto spent = std::chrono::steady_clock::now() - start;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wait_left_ - spent);
      if (left.count() <= 0) break;
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, armed ? -1 : static_cast<int>(left.count())) < 0 && errno != EINTR) break;
      if (DeadlinePassed()) break;
      continue;
    }
    break;  // the deadline, or a descriptor that takes nothing more
  }
  if (armed) DisarmDeadline();
  wait_left_ -=
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  if (DeadlinePassed()) wait_left_ = std::chrono::milliseconds(0);
  if (!bytes.empty()) lost_ = true;
}

namespace {

// The glyphs of the terminal on standard output, whose terminfo entry is
// `entry` (nothing when it has none).
GlyphTable TerminalGlyphs(const TerminfoEntry* entry, std::string_view drop_file_charset,
                          ConsoleFacts& facts) {
  facts.pc_terminal = entry != nullptr && ShowsCp437(entry->String(TerminfoString::kAltCharsetMap),
                                                     entry->String(TerminfoString::kEnterAltCharset));
  if (std::optional<GlyphTable> chosen = SettingGlyphs(facts, drop_file_charset)) return *chosen;
  if (facts.pc_terminal) {
    facts.rule = CharsetRule::kPcTerminal;
    facts.charset = "CP437";
    return Cp437GlyphTable();
  }
  facts.rule = CharsetRule::kLocale;
  return EnvironmentLocaleGlyphs(&facts.charset);
}

// The null, zero and full devices, which take every write at once.
bool IsMemoryDevice(const struct stat& st) {
  constexpr unsigned kMemoryMajor = 1;
  const unsigned minor_number = minor(st.st_rdev);
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == kMemoryMajor &&
         (minor_number == 3 || minor_number == 5 || minor_number == 7);
}

// What standard output is when it is no terminal.
void KindOfStream(ConsoleFacts& facts) {
  struct stat st {};
  if (fstat(STDOUT_FILENO, &st) != 0) return;
  facts.never_waits = S_ISREG(st.st_mode) || IsMemoryDevice(st);
  if (S_ISREG(st.st_mode))
    facts.kind = OutputKind::kFile;
  else if (S_ISFIFO(st.st_mode))
    facts.kind = OutputKind::kPipe;
  else if (S_ISSOCK(st.st_mode))
    facts.kind = OutputKind::kSocket;
}

void TerminalSize(TerminalProfile& profile) {
  if (const std::optional<std::pair<int, int>> size = WindowSize())
    std::tie(profile.rows, profile.columns) = *size;
}

}  // namespace

ConsoleOutput ChooseConsoleOutput(bool stdout_is_terminal, std::string_view drop_file_charset) {
  ConsoleOutput output;
  ConsoleFacts& facts = output.facts;
  if (stdout_is_terminal)
    facts.kind = OutputKind::kTerminal;
  else
    KindOfStream(facts);
  if (const char* term = std::getenv("TERM")) {
    facts.term_set = true;
    facts.term = term;
  }
  facts.no_color = NoColour();
  if (!stdout_is_terminal) {
    output.stream_glyphs = SettingGlyphs(facts, drop_file_charset);
    // A socket is the caller: it gets what a PC terminal gets, so no byte
    // of a name reaches it as a control (nor as the telnet IAC byte).  A
    // file or pipe gets the bytes as they are.
    if (!output.stream_glyphs && facts.kind == OutputKind::kSocket) {
      output.stream_glyphs = Cp437GlyphTable();
      facts.rule = CharsetRule::kSocket;
      facts.charset = "CP437";
    } else if (!output.stream_glyphs) {
      facts.charset = "CP437";
    }
    return output;
  }
  const terminfo::Found found = terminfo::Find(facts.term);
  facts.terminfo = found.source;
  facts.terminfo_path = found.path;
  if (found.entry) {
    output.screen = TerminfoProfile(*found.entry);
  } else if (facts.term != "dumb") {
    output.screen = AnsiProfile();
  }
  GlyphTable glyphs = TerminalGlyphs(found.entry ? &*found.entry : nullptr, drop_file_charset, facts);
  if (output.screen) {
    TerminalSize(*output.screen);
    if (facts.no_color) DropColour(*output.screen);
    output.screen->glyphs = glyphs;
  } else {
    output.stream_glyphs = glyphs;
  }
  return output;
}

bool IsOpenSocket(SocketHandle socket) {
  struct stat st {};
  return socket >= 0 && socket <= INT_MAX && fstat(static_cast<int>(socket), &st) == 0 &&
         S_ISSOCK(st.st_mode);
}

bool DrawsOnDropFileSockets() { return false; }

GlyphTable TextGlyphs() {
  ConsoleFacts facts;
  const char* term = std::getenv("TERM");
  const terminfo::Found found =
      StandardOutputIsTerminal() && term != nullptr ? terminfo::Find(term) : terminfo::Found{};
  return TerminalGlyphs(found.entry ? &*found.entry : nullptr, {}, facts);
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

bool TakesUnicodeText(StandardStream) { return false; }

bool IsFileOrPipe(StandardStream stream) {
  struct stat st {};
  return fstat(static_cast<int>(stream), &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode));
}

std::optional<std::pair<int, int>> WindowSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return std::pair<int, int>(size.ws_row, size.ws_col);
}

std::unique_ptr<ConsoleSink> NativeConsoleSink() { return nullptr; }

}  // namespace paxlor
