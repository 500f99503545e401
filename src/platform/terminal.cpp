#include "platform/terminal.h"

#include <iconv.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"
#include "platform/terminfo.h"

namespace paxlor {

void StdoutOutput::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

namespace {

bool IsUtf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// A byte a terminal could take as a C0 or C1 control, in an 8-bit charset.
bool IsControlByte(unsigned char byte) { return byte < 32 || (byte >= 127 && byte < 160); }

bool Failed(iconv_t cd) { return reinterpret_cast<std::intptr_t>(cd) == -1; }

// Converts glyphs to a non-UTF-8 locale charset, one glyph at a time.
class LocaleConverter {
 public:
  LocaleConverter() {
    std::string target = std::string(nl_langinfo(CODESET)) + "//TRANSLIT";
    cd_ = iconv_open(target.c_str(), "UTF-8");
  }
  ~LocaleConverter() {
    if (!Failed(cd_)) iconv_close(cd_);
  }
  LocaleConverter(const LocaleConverter&) = delete;
  LocaleConverter& operator=(const LocaleConverter&) = delete;
  LocaleConverter(LocaleConverter&&) = delete;
  LocaleConverter& operator=(LocaleConverter&&) = delete;

  std::string Convert(std::uint8_t byte) {
    if (Failed(cd_)) return "?";
    std::string in = Utf8(Cp437Glyph(byte));
    char out[16];
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    char* out_ptr = out;
    std::size_t out_left = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    const std::size_t done = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
    if (done == static_cast<std::size_t>(-1) || in_left != 0) return "?";
    iconv(cd_, nullptr, nullptr, &out_ptr, &out_left);
    std::string result(out, static_cast<std::size_t>(out_ptr - out));
    if (result.empty()) return "?";
    for (unsigned char b : result)
      if (IsControlByte(b)) return "?";
    return result;
  }

 private:
  iconv_t cd_;
};

std::array<std::string, 256> LocaleGlyphTable() {
  if (IsUtf8Locale()) return Utf8GlyphTable();
  LocaleConverter converter;
  std::array<std::string, 256> table;
  for (int byte = 0; byte < 256; ++byte) table[byte] = converter.Convert(static_cast<std::uint8_t>(byte));
  return table;
}

void TerminalSize(TerminalProfile& profile) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    profile.rows = size.ws_row;
    profile.columns = size.ws_col;
  }
}

std::optional<TerminalProfile> TerminfoProfile() {
  TerminalProfile p;
  const std::string cup = terminfo::String("cup");
  if (cup.empty()) return std::nullopt;
  p.clear = terminfo::String("clear");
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

}  // namespace

std::optional<TerminalProfile> ConsoleTerminal() {
  if (!isatty(STDOUT_FILENO)) return std::nullopt;
  std::optional<TerminalProfile> profile;
  if (terminfo::Setup(STDOUT_FILENO)) {
    profile = TerminfoProfile();
    if (!profile) return std::nullopt;
  } else {
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::strcmp(term, "dumb") == 0) return std::nullopt;
    profile = AnsiProfile();
  }
  TerminalSize(*profile);
  profile->glyphs = LocaleGlyphTable();
  return profile;
}

std::string Cp437ToLocale(std::string_view text) {
  const bool utf8 = IsUtf8Locale();
  std::optional<LocaleConverter> converter;
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 32 && byte < 127) {
      out += c;
    } else if (utf8) {
      out += Utf8(Cp437Glyph(byte));
    } else {
      if (!converter) converter.emplace();
      out += converter->Convert(byte);
    }
  }
  return out;
}

}  // namespace paxlor
