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

std::optional<GlyphTable> SettingGlyphs(ConsoleFacts& facts) {
  const std::optional<std::string> setting = EnvironmentValue("PAXLOR_CHARSET");
  if (!setting || setting->empty()) return std::nullopt;
  // Recorded before the lookup, so that a report can name the value even when no character set
  // answers to it.
  facts.setting = *setting;
  std::optional<GlyphTable> glyphs = NamedCharsetGlyphs(*setting);
  if (glyphs) {
    facts.rule = CharsetRule::kSetting;
    facts.charset = *setting;
  } else {
    // The rule and the charset stay untouched: the empty result leaves that choice to the caller.
    facts.setting_passed_over = true;
  }
  return glyphs;
}

std::chrono::milliseconds OutputWaitBudget() {
  const std::optional<std::string> setting = EnvironmentValue("PAXLOR_TEST_OUTPUT_BUDGET");
  if (!setting || setting->empty()) return DescriptorOutput::kWriteWaitBudget;
  char* end = nullptr;
  const long ms = std::strtol(setting->c_str(), &end, 10);
  // The whole value must be a number and not negative: 250 gives 250 ms and 0 a budget of zero,
  // while 250ms or -1 keeps the default.
  return *end == '\0' && ms >= 0 ? std::chrono::milliseconds(ms) : DescriptorOutput::kWriteWaitBudget;
}

ConsoleOutput SocketConsoleOutput() {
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
  // TerminfoProfile gives nothing for an entry that cannot address the cursor; the fallback puts a
  // profile there for the dereferences below.
  if (!output.screen) output.screen = AnsiProfile();
  if (facts.no_color) DropColour(*output.screen);
  // Set last, so that code page 437 holds whatever glyphs the profile came with.
  output.screen->glyphs = Cp437GlyphTable();
  return output;
}

}  // namespace paxlor
