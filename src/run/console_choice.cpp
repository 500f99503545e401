#include "run/console_choice.h"

#include <string>

#include "charset/named_charsets.h"
#include "console/terminfo_entries.h"
#include "console/terminfo_profile.h"
#include "platform/locale.h"
#include "platform/process_start.h"

namespace paxlor {

namespace {

// Whether NO_COLOR is set and not empty.
bool NoColour() {
  const std::optional<std::string> no_color = EnvironmentValue("NO_COLOR");
  return no_color && !no_color->empty();
}

// The glyphs PAXLOR_CHARSET asks for, else those of the drop file's
// character set, told in `facts`; nothing when neither names a character
// set that can be had.
std::optional<GlyphTable> SettingGlyphs(ConsoleFacts& facts, std::string_view drop_file_charset) {
  const std::optional<std::string> setting = EnvironmentValue("PAXLOR_CHARSET");
  if (setting && !setting->empty()) {
    facts.setting = *setting;
    if (std::optional<GlyphTable> glyphs = NamedCharsetGlyphs(*setting)) {
      facts.rule = CharsetRule::kSetting;
      facts.charset = *setting;
      return glyphs;
    }
    facts.setting_passed_over = true;
  }
  if (drop_file_charset.empty()) return std::nullopt;
  std::optional<GlyphTable> glyphs = NamedCharsetGlyphs(drop_file_charset);
  if (glyphs) {
    facts.rule = CharsetRule::kDropFile;
    facts.charset = std::string(drop_file_charset);
  }
  return glyphs;
}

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

}  // namespace

ConsoleOutput ChooseConsoleOutput(const StandardOutputFacts& output_facts,
                                  std::string_view drop_file_charset) {
  ConsoleOutput output;
  ConsoleFacts& facts = output.facts;
  facts.kind = output_facts.kind;
  facts.never_waits = output_facts.never_waits;
  facts.no_color = NoColour();
  // A console's cells are Unicode: PAXLOR_CHARSET has nothing to say there.
  if (output_facts.own_console) {
    output.native_console = true;
    facts.rule = CharsetRule::kConsole;
    facts.charset = "UTF-16";
    return output;
  }
  if (const std::optional<std::string> term = TerminalType()) {
    facts.term_set = true;
    facts.term = *term;
  }
  if (facts.kind != OutputKind::kTerminal) {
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
    if (const std::optional<std::pair<int, int>> size = WindowSize())
      std::tie(output.screen->rows, output.screen->columns) = *size;
    if (facts.no_color) DropColour(*output.screen);
    output.screen->glyphs = glyphs;
  } else {
    output.stream_glyphs = glyphs;
  }
  return output;
}

ConsoleOutput SocketConsoleOutput(std::string_view drop_file_charset) {
  ConsoleOutput output;
  ConsoleFacts& facts = output.facts;
  facts.kind = OutputKind::kSocket;
  facts.term = "ansi-bbs";
  facts.term_set = true;
  facts.terminfo = terminfo::Source::kBuiltIn;
  facts.pc_terminal = true;
  facts.rule = CharsetRule::kSocket;
  facts.charset = "CP437";
  facts.no_color = NoColour();
  if (const std::optional<TerminfoEntry> entry = BuiltInTerminfoEntry("ansi-bbs"))
    output.screen = TerminfoProfile(*entry);
  if (!output.screen) output.screen = AnsiProfile();
  if (facts.no_color) DropColour(*output.screen);
  output.screen->glyphs = Cp437GlyphTable();
  if (!drop_file_charset.empty())
    if (std::optional<GlyphTable> glyphs = SettingGlyphs(facts, drop_file_charset))
      output.screen->glyphs = *glyphs;
  return output;
}

GlyphTable TextGlyphs() {
  const StandardOutputFacts output = DescribeStandardOutput();
  // A console takes the code page 437 bytes as their Unicode glyphs.
  if (output.own_console) return Cp437GlyphTable();
  ConsoleFacts facts;
  const std::optional<std::string> term = TerminalType();
  const terminfo::Found found =
      output.kind == OutputKind::kTerminal && term ? terminfo::Find(*term) : terminfo::Found{};
  return TerminalGlyphs(found.entry ? &*found.entry : nullptr, {}, facts);
}

}  // namespace paxlor
