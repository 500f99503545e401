#include "platform/charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ascii_case.h"

namespace paxlor {

namespace {

bool NameIs(std::string_view name, std::initializer_list<std::string_view> aliases) {
  for (std::string_view alias : aliases) {
    if (alias.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = AsciiLower(name[i]) == alias[i];
    if (same) return true;
  }
  return false;
}

bool IsUtf8Name(std::string_view name) { return NameIs(name, {"utf-8", "utf8"}); }

// A plain character set name.  Slashes would pass iconv options
// ("//TRANSLIT") or a path, so a name with one is no name.
bool IsCharsetName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == ':';
    if (!plain) return false;
  }
  return true;
}

// In a character set other than UTF-8, one byte is one character cell
// unless a terminal acts on it: C0, DEL, C1, and the telnet IAC byte.
bool IsSafeSingleByte(unsigned char byte) {
  return byte >= 32 && byte != 127 && !(byte >= 128 && byte < 160) && byte != kTelnetIac;
}

class Converter {
 public:
  explicit Converter(const std::string& to) : cd_(iconv_open(to.c_str(), "UTF-8")) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  Converter(Converter&&) = delete;
  Converter& operator=(Converter&&) = delete;

  bool ok() const { return reinterpret_cast<std::intptr_t>(cd_) != -1; }

  // The glyph as one safe byte of the target set, else its ASCII stand-in:
  // iconv's transliterations ("1/2", "ss") would take several cells.
  std::string Glyph(std::uint8_t byte) {
    std::string in = Utf8(Cp437Glyph(byte));
    char out[8];
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    char* out_ptr = out;
    std::size_t out_left = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    const std::size_t done = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
    const bool converted = done != static_cast<std::size_t>(-1) && in_left == 0 && done == 0;
    if (converted && out_ptr - out == 1 && IsSafeSingleByte(static_cast<unsigned char>(out[0])))
      return std::string(1, out[0]);
    return std::string(1, AsciiStandIn(byte));
  }

 private:
  iconv_t cd_;
};

std::optional<GlyphTable> IconvGlyphs(std::string_view name) {
  if (!IsCharsetName(name)) return std::nullopt;
  Converter converter{std::string(name)};
  if (!converter.ok()) return std::nullopt;
  GlyphTable table;
  for (int byte = 0; byte < 256; ++byte) table[byte] = converter.Glyph(static_cast<std::uint8_t>(byte));
  return table;
}

}  // namespace

bool ShowsCp437(std::string_view acsc, std::string_view smacs) {
  // The VT100 line-drawing characters and the code page 437 byte of each.
  static constexpr std::string_view kLines = "jklmnqtuvwx";
  static constexpr std::string_view kCp437 = "\xD9\xBF\xDA\xC0\xC5\xC4\xC3\xB4\xC1\xC2\xB3";
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    bool found = false;
    for (std::size_t at = 0; at + 1 < acsc.size() && !found; at += 2)
      found = acsc[at] == kLines[i] && acsc[at + 1] == kCp437[i];
    if (!found) return false;
  }
  return smacs.find('\x0e') == std::string_view::npos && smacs.find("\x1b(") == std::string_view::npos &&
         smacs.find("\x1b)") == std::string_view::npos;
}

std::optional<GlyphTable> NamedCharsetGlyphs(std::string_view name) {
  if (NameIs(name, {"cp437", "ibm437", "437"})) return Cp437GlyphTable();
  if (IsUtf8Name(name)) return Utf8GlyphTable();
  if (NameIs(name, {"ansi_x3.4-1968", "ascii", "us-ascii"})) return AsciiGlyphTable();
  return IconvGlyphs(name);
}

GlyphTable EnvironmentLocaleGlyphs() {
  std::string_view name = "C";
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name == "C" || name == "POSIX") return AsciiGlyphTable();
  const std::size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    const std::string_view codeset = name.substr(dot + 1, name.find('@', dot) - dot - 1);
    if (IsUtf8Name(codeset)) return Utf8GlyphTable();
  }
  // A locale that cannot be loaded leaves the C locale, as at the start.
  if (std::setlocale(LC_CTYPE, "") == nullptr) std::setlocale(LC_CTYPE, "C");
  return LocaleGlyphs();
}

GlyphTable LocaleGlyphs() {
  const char* codeset = nl_langinfo(CODESET);
  return NamedCharsetGlyphs(codeset != nullptr ? codeset : "").value_or(AsciiGlyphTable());
}

}  // namespace paxlor
