// The locale's character set, asked of the C library.
#include "platform/locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "charset/named_charsets.h"

namespace paxlor {

// Chooses the glyph table from the first non-empty of LC_ALL, LC_CTYPE and LANG, or "C" when none
// is set. C, POSIX and UTF-8 names are settled from the text alone, without loading a locale.
// Otherwise setlocale must run first, since LocaleGlyphs asks nl_langinfo about the locale then in
// force.
GlyphTable EnvironmentLocaleGlyphs(std::string* charset) {
  std::string ignored;
  std::string& named = charset != nullptr ? *charset : ignored;
  std::string_view name = "C";
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name == "C" || name == "POSIX") {
    named = "ANSI_X3.4-1968";
    return AsciiGlyphTable();
  }
  const std::size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    // In "de_DE.UTF-8@euro" the dot is at 5 and '@' at 11, so 5 characters remain; without '@' the
    // huge count is cut at the end.
    const std::string_view codeset = name.substr(dot + 1, name.find('@', dot) - dot - 1);
    if (IsUtf8Name(codeset)) {
      named = "UTF-8";
      return Utf8GlyphTable();
    }
  }
  // A locale that cannot be loaded leaves the C locale, as at the start.
  if (std::setlocale(LC_CTYPE, "") == nullptr) std::setlocale(LC_CTYPE, "C");
  const char* codeset = nl_langinfo(CODESET);
  named = codeset != nullptr ? codeset : "";
  return LocaleGlyphs();
}

GlyphTable LocaleGlyphs() {
  const char* codeset = nl_langinfo(CODESET);
  // A character set without a table of its own falls back to ASCII.
  return NamedCharsetGlyphs(codeset != nullptr ? codeset : "").value_or(AsciiGlyphTable());
}

}  // namespace paxlor
