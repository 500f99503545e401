#include "platform/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "platform/charset.h"
#include "platform/signals.h"
#include "platform/terminfo.h"

namespace paxlor {

namespace {

std::chrono::milliseconds OutputBudget() {
  const char* setting = std::getenv("PAXLOR_TEST_OUTPUT_BUDGET");
  if (setting == nullptr || *setting == '\0') return DescriptorOutput::kWriteWaitBudget;
  char* end = nullptr;
  const long ms = std::strtol(setting, &end, 10);
  return *end == '\0' && ms >= 0 ? std::chrono::milliseconds(ms) : DescriptorOutput::kWriteWaitBudget;
}

}  // namespace

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd), wait_left_(OutputBudget()) {}

void DescriptorOutput::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  if (wait_left_.count() <= 0) {
    lost_ = true;
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  // Without a timer only a non-blocking descriptor's waits are bounded.
  const bool armed = ArmDeadline(wait_left_);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR && !DeadlinePassed()) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto spent = std::chrono::steady_clock::now() - start;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wait_left_ - spent);
      if (left.count() <= 0) break;
      pollfd out{fd_, POLLOUT, 0};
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

// The glyphs PAXLOR_CHARSET asks for; nothing when it is unset, empty or
// names no character set that can be had.
std::optional<GlyphTable> SettingGlyphs(ConsoleFacts& facts) {
  const char* setting = std::getenv("PAXLOR_CHARSET");
  if (setting == nullptr || *setting == '\0') return std::nullopt;
  facts.setting = setting;
  std::optional<GlyphTable> glyphs = NamedCharsetGlyphs(setting);
  if (glyphs) {
    facts.rule = CharsetRule::kSetting;
    facts.charset = setting;
  } else {
    facts.setting_passed_over = true;
  }
  return glyphs;
}

// The glyphs of the terminal on standard output; `have_terminfo` says
// whether its terminfo entry is loaded.
GlyphTable TerminalGlyphs(bool have_terminfo, ConsoleFacts& facts) {
  facts.pc_terminal = have_terminfo && ShowsCp437(terminfo::String("acsc"), terminfo::String("smacs"));
  if (std::optional<GlyphTable> chosen = SettingGlyphs(facts)) return *std::move(chosen);
  if (facts.pc_terminal) {
    facts.rule = CharsetRule::kPcTerminal;
    facts.charset = "CP437";
    return Cp437GlyphTable();
  }
  facts.rule = CharsetRule::kLocale;
  return EnvironmentLocaleGlyphs(&facts.charset);
}

// What standard output is when it is no terminal.
OutputKind KindOfStream() {
  struct stat st {};
  if (fstat(STDOUT_FILENO, &st) != 0) return OutputKind::kOther;
  if (S_ISREG(st.st_mode)) return OutputKind::kFile;
  if (S_ISFIFO(st.st_mode)) return OutputKind::kPipe;
  if (S_ISSOCK(st.st_mode)) return OutputKind::kSocket;
  return OutputKind::kOther;
}

// NO_COLOR (no-color.org): the same screen without any colour, bold or
// blink; only the pen's reset goes out where the attribute changes.
void DropColour(TerminalProfile& profile) {
  profile.bold.clear();
  profile.blink.clear();
  for (std::string& colour : profile.foreground) colour.clear();
  for (std::string& colour : profile.background) colour.clear();
}

void TerminalSize(TerminalProfile& profile) {
  if (const std::optional<std::pair<int, int>> size = WindowSize())
    std::tie(profile.rows, profile.columns) = *size;
}

// Clearing homes the cursor, and never resets the terminal: some entries'
// clear is a full reset, which would throw away the caller's own settings.
std::string ClearSequence(const std::string& cup) {
  constexpr std::string_view kFullReset = "\033c";
  const std::string home_string = terminfo::String("home");
  const std::string home = home_string.empty() ? terminfo::Expand(cup, 0, 0) : home_string;
  const std::string ed = terminfo::String("ed");
  std::string clear = terminfo::String("clear");
  if ((clear.empty() || clear.find(kFullReset) != std::string::npos) && !ed.empty()) return home + ed;
  if (clear.rfind(home, 0) != 0) clear.insert(0, home);
  return clear;
}

std::optional<TerminalProfile> TerminfoProfile() {
  TerminalProfile p;
  const std::string cup = terminfo::String("cup");
  if (cup.empty()) return std::nullopt;
  p.clear = ClearSequence(cup);
  p.hide_cursor = terminfo::String("civis");
  p.show_cursor = terminfo::String("cnorm");
  p.reset = terminfo::String("sgr0");
  p.bold = terminfo::String("bold");
  p.blink = terminfo::String("blink");
  p.bell = terminfo::String("bel");
  const std::string setaf = terminfo::String("setaf");
  const std::string setab = terminfo::String("setab");
  const int colours = terminfo::Number("colors");
  p.bright_by_bold = colours < 16;
  if (!setaf.empty()) {
    for (int c = 0; c < 16; ++c) {
      const int ansi = kAnsiOfPcColour[c % 8] + (c >= 8 && !p.bright_by_bold ? 8 : 0);
      p.foreground[c] = terminfo::Expand(setaf, ansi);
    }
  }
  if (!setab.empty())
    for (int c = 0; c < 8; ++c) p.background[c] = terminfo::Expand(setab, kAnsiOfPcColour[c]);
  p.move = [cup](int row, int column) { return terminfo::Expand(cup, row, column); };
  return p;
}

bool IsDumb() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

}  // namespace

ConsoleOutput ChooseConsoleOutput(bool stdout_is_terminal) {
  ConsoleOutput output;
  ConsoleFacts& facts = output.facts;
  facts.kind = stdout_is_terminal ? OutputKind::kTerminal : KindOfStream();
  if (const char* term = std::getenv("TERM")) {
    facts.term_set = true;
    facts.term = term;
  }
  const char* no_color = std::getenv("NO_COLOR");
  facts.no_color = no_color != nullptr && *no_color != '\0';
  if (!stdout_is_terminal) {
    output.stream_glyphs = SettingGlyphs(facts);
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
  const bool have_terminfo = terminfo::Setup(STDOUT_FILENO);
  facts.terminfo = have_terminfo;
  if (have_terminfo) {
    output.screen = TerminfoProfile();
  } else if (!IsDumb()) {
    output.screen = AnsiProfile();
  }
  GlyphTable glyphs = TerminalGlyphs(have_terminfo, facts);
  if (output.screen) {
    TerminalSize(*output.screen);
    if (facts.no_color) DropColour(*output.screen);
    output.screen->glyphs = std::move(glyphs);
  } else {
    output.stream_glyphs = std::move(glyphs);
  }
  return output;
}

GlyphTable TextGlyphs() {
  ConsoleFacts facts;
  return TerminalGlyphs(isatty(STDOUT_FILENO) && terminfo::Setup(STDOUT_FILENO), facts);
}

std::optional<std::pair<int, int>> WindowSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return std::pair<int, int>(size.ws_row, size.ws_col);
}

}  // namespace paxlor
