// The character set of a text that goes out as a stream: a console's cells
// are Unicode, and anything else gets code page 437 unless PAXLOR_CHARSET
// says otherwise, so the locale decides nothing here.
#include "platform/locale.h"

#include "charset/named_charsets.h"

namespace paxlor {

GlyphTable EnvironmentLocaleGlyphs(std::string* charset) {
  if (charset != nullptr) *charset = "CP437";
  return Cp437GlyphTable();
}

GlyphTable LocaleGlyphs() { return Cp437GlyphTable(); }

}  // namespace paxlor
