// What both systems share of the terminal seam: the settings read from the
// environment, and the caller's socket, which is drawn on alike everywhere.
#include "platform/terminal.h"

#include <cstdlib>
#include <string>

#include "charset/named_charsets.h"
#include "console/terminfo_entries.h"
#include "console/terminfo_profile.h"
#include "platform/process_start.h"

namespace paxlor {

bool NoColour() {
  const std::optional<std::string> no_color = EnvironmentValue("NO_COLOR");
  return no_color && !no_color->empty();
}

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

std::chrono::milliseconds OutputWaitBudget() {
  const std::optional<std::string> setting = EnvironmentValue("PAXLOR_TEST_OUTPUT_BUDGET");
  if (!setting || setting->empty()) return DescriptorOutput::kWriteWaitBudget;
  char* end = nullptr;
  const long ms = std::strtol(setting->c_str(), &end, 10);
  return *end == '\0' && ms >= 0 ? std::chrono::milliseconds(ms) : DescriptorOutput::kWriteWaitBudget;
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

}  // namespace paxlor
