// The character set the glyphs go out in: the rule that finds a PC terminal
// in the real terminfo entries, the tables of every charset.
#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "charset/named_charsets.h"
#include "platform/locale.h"
#include "platform/terminfo.h"

namespace paxlor {
namespace {

TEST(CharsetTest, PcTerminalsAreFoundFromTheirTerminfoEntries) {
  struct Case {
    const char* term;
    bool cp437;
  };
  const Case cases[] = {
      {"pc3", true},
      {"ansi", true},
      {"pcansi", true},
      {"ansi.sys", true},
      {"cons25", true},
      {"xterm-256color", false},
      {"vt100", false},
      {"linux", false},
      {"screen", false},
      {"putty", false},
      {"ms-vt100", false},
      {"scoansi", false},
      {"tmux-256color", false},
  };
  for (const Case& c : cases) {
    const terminfo::Found found = terminfo::Find(c.term);
    ASSERT_EQ(found.source, terminfo::Source::kDatabase) << c.term << ": is ncurses-term installed?";
    EXPECT_EQ(ShowsCp437(found.entry->String(TerminfoString::kAltCharsetMap),
                         found.entry->String(TerminfoString::kEnterAltCharset)),
              c.cp437)
        << c.term;
  }
}

// The bytes that show `cells` in `table`.
std::string Spelled(const GlyphTable& table, std::string_view cells) {
  std::string out;
  for (char c : cells) out += table[static_cast<std::uint8_t>(c)];
  return out;
}

// The built-in tables answer as the C library's iconv does, aliases too: a
// glyph is its one byte where it converts to one that no terminal acts on,
// else its ASCII stand-in.  (This test is linked dynamically, so iconv can
// load what the program itself never loads.)
GlyphTable IconvTable(const std::string& name) {
  const iconv_t cd = iconv_open(name.c_str(), "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << name;
  GlyphTable table;
  for (int byte = 0; byte < 256; ++byte) {
    std::string in = Utf8(Cp437Glyph(static_cast<std::uint8_t>(byte)));
    char out[8];
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    char* out_ptr = out;
    std::size_t out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    const auto first = static_cast<unsigned char>(out[0]);
    const bool one_safe_byte = done == 0 && in_left == 0 && out_ptr - out == 1 && first >= 32 &&
                               first != 127 && !(first >= 128 && first < 160) && first != 255;
    table[byte] = ByteGlyph(one_safe_byte ? out[0] : AsciiStandIn(static_cast<std::uint8_t>(byte)));
  }
  iconv_close(cd);
  return table;
}

TEST(CharsetTest, BuiltInTablesAnswerAsIconv) {
  std::vector<std::string> names = {"CP850",      "cp850",     "IBM850", "850",   "KOI8-R",
                                    "KOI8-U",     "LATIN1",    "L1",     "CP819", "IBM819",
                                    "ISO_8859-1", "ISO8859-1", "CP866",  "MAC",   "TIS-620"};
  for (int part = 1; part <= 16; ++part)
    if (part != 12) names.push_back("ISO-8859-" + std::to_string(part));
  for (int page = 1250; page <= 1258; ++page) names.push_back("WINDOWS-" + std::to_string(page));
  for (const std::string& name : names) {
    const std::optional<GlyphTable> table = NamedCharsetGlyphs(name);
    ASSERT_TRUE(table) << name;
    EXPECT_EQ(*table, IconvTable(name)) << name;
  }
  EXPECT_EQ(NamedCharsetGlyphs("EUC-JP"), AsciiGlyphTable()) << "a multi-byte set";
  EXPECT_EQ(NamedCharsetGlyphs("ISO-IR-193"), Utf8GlyphTable()) << "an alias of UTF-8";
}

TEST(CharsetTest, SettingNamesAndTheirTables) {
  const GlyphTable cp437 = Cp437GlyphTable();
  for (const char* name : {"CP437", "cp437", "IBM437", "ibm437", "437"}) {
    const auto table = NamedCharsetGlyphs(name);
    ASSERT_TRUE(table) << name;
    EXPECT_EQ(*table, cp437) << name;
  }
  for (const char* name : {"UTF-8", "utf8", "Utf-8"})
    EXPECT_EQ(NamedCharsetGlyphs(name), Utf8GlyphTable()) << name;
  EXPECT_EQ(Spelled(*NamedCharsetGlyphs("ISO-8859-1"), "\xE1"), "\xDF") << "ß is in Latin-1";
  const GlyphTable koi8 = *NamedCharsetGlyphs("KOI8-R");
  EXPECT_EQ(Spelled(koi8, "\xCD"), "\xA0") << "KOI8-R has the double line";
  EXPECT_EQ(Spelled(koi8, "\xC4"), "-") << "its single line is 0x80, a C1 control to an 8-bit terminal";
  for (const char* unknown : {"NO-SUCH-SET", "UTF-8//TRANSLIT", "../../tmp/x", ""})
    EXPECT_FALSE(NamedCharsetGlyphs(unknown)) << unknown;

  // The bytes of code page 437 go out as they are, but no control and no
  // telnet IAC.
  EXPECT_EQ(Spelled(cp437, "\xDA\xFE\xFF\x1B"), "\xDA\xFE <");
  for (int byte = 0; byte < 256; ++byte) {
    ASSERT_EQ(cp437[byte].size, 1u) << byte;
    const auto b = static_cast<unsigned char>(cp437[byte].bytes[0]);
    EXPECT_TRUE(b >= 32 && b != 127 && b != 255) << byte;
  }
}

// Every glyph is one character cell in the locale's character set, and the
// stand-ins for what it lacks are the ones a reader expects.
TEST(CharsetTest, EveryGlyphIsOneColumnInEveryLocale) {
  for (const char* locale : {"C.UTF-8", "C", "en_US.ISO-8859-1"}) {
    ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale << " is not generated";
    const GlyphTable table = LocaleGlyphs();
    for (int byte = 0; byte < 256; ++byte) {
      const std::string_view glyph = table[byte];
      std::mbstate_t state{};
      wchar_t wide = 0;
      const std::size_t used = std::mbrtowc(&wide, glyph.data(), glyph.size(), &state);
      ASSERT_EQ(used, glyph.size()) << locale << " byte " << byte << ": one whole character";
      EXPECT_EQ(wcwidth(wide), 1) << locale << " byte " << byte;
      for (unsigned char b : glyph)
        EXPECT_TRUE(b >= 32 && b != 127 && !(b >= 128 && b < 160 && glyph.size() == 1));
    }
    if (std::string(locale) == "C") {
      EXPECT_EQ(Spelled(table, "\xC4\xB3\xDA\xCD\xBA"), "-|+-|");
      EXPECT_EQ(Spelled(table, "\xFE"), "*");
      EXPECT_EQ(Spelled(table, "\xAB\xE1\x82"), "%Be") << "no \" 1/2 \", no \"ss\"";
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(CharsetTest, TheLocaleTheEnvironmentNames) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    std::string e1;  // how ß goes out
  };
  const Case cases[] = {
      {"", "", "C.UTF-8", "\xC3\x9F"},
      {"", "", "en_US.utf8", "\xC3\x9F"},
      {"", "", "xx_YY.UTF-8@euro", "\xC3\x9F"},
      {"", "", "", "B"},
      {"C", "", "C.UTF-8", "B"},
      {"", "POSIX", "C.UTF-8", "B"},
      {"", "en_US.ISO-8859-1", "C.UTF-8", "\xDF"},
      {"", "", "no_SUCH.locale", "B"},
  };
  for (const Case& c : cases) {
    setenv("LC_ALL", c.lc_all, 1);
    setenv("LC_CTYPE", c.lc_ctype, 1);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(Spelled(EnvironmentLocaleGlyphs(), "\xE1"), c.e1)
        << c.lc_all << "|" << c.lc_ctype << "|" << c.lang;
  }
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(variable);
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace paxlor
