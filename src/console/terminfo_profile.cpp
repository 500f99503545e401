/*
 * A profile is a set of ready-made sequences: the colours are expanded here once for each value,
 * so using them later needs no parameter language. Only the cursor move depends on values known
 * later, so it is kept as a function. A capability that the entry lacks becomes an empty string,
 * except the cursor move, without which there is no profile.
 */
#include "console/terminfo_profile.h"

#include <string>

#include "console/terminfo_parameters.h"

namespace paxlor {

namespace {

// The capability without its padding.
std::string Capability(const TerminfoEntry& entry, TerminfoString name) {
  return WithoutPadding(entry.String(name));
}

// Clearing homes the cursor, and never resets the terminal: some entries'
// clear is a full reset, which would throw away the caller's own settings.
std::string ClearSequence(const TerminfoEntry& entry, std::string_view cup) {
  constexpr std::string_view kFullReset = "\033c";
  const std::string home_string = Capability(entry, TerminfoString::kHome);
  // Without a home string, a move to row 0 and column 0 does the same. Its padding survives the
  // expansion, so it is taken off afterwards.
  const std::string home = home_string.empty() ? WithoutPadding(ExpandParameters(cup, 0, 0)) : home_string;
  const std::string ed = Capability(entry, TerminfoString::kClearToEnd);
  std::string clear = Capability(entry, TerminfoString::kClear);
  if ((clear.empty() || clear.find(kFullReset) != std::string::npos) && !ed.empty()) return home + ed;
  // The test is for a prefix: with a home of "\033[H", a clear of "\033[2J" becomes
  // "\033[H\033[2J", while "\033[H\033[J" stays as it is.
  if (clear.rfind(home, 0) != 0) clear.insert(0, home);
  return clear;
}

// The cursor move of nearly every terminal, formatted without the
// parameter language.
constexpr std::string_view kAnsiCursorMove = "\033[%i%p1%d;%p2%dH";

}  // namespace

std::optional<TerminalProfile> TerminfoProfile(const TerminfoEntry& entry) {
  const std::string_view cup = entry.String(TerminfoString::kCursorMove);
  if (cup.empty()) return std::nullopt;
  TerminalProfile p;
  p.clear = ClearSequence(entry, cup);
  p.hide_cursor = Capability(entry, TerminfoString::kHideCursor);
  p.show_cursor = Capability(entry, TerminfoString::kNormalCursor);
  p.reset = Capability(entry, TerminfoString::kAttributesOff);
  p.bold = Capability(entry, TerminfoString::kBold);
  p.blink = Capability(entry, TerminfoString::kBlink);
  p.bell = Capability(entry, TerminfoString::kBell);
  const std::string_view setaf = entry.String(TerminfoString::kForeground);
  const std::string_view setab = entry.String(TerminfoString::kBackground);
  const int colours = entry.Number(TerminfoNumber::kColours);
  // An entry without a colour count gives -1 and so falls on this side too.
  p.bright_by_bold = colours < 16;
  if (!setaf.empty()) {
    for (int c = 0; c < 16; ++c) {
      // With 16 colours, colour 12 takes the number of colour 4 plus 8; with fewer it takes that
      // of colour 4 alone, and the brightness is left to bold.
      const int ansi = kAnsiOfPcColour[c % 8] + (c >= 8 && !p.bright_by_bold ? 8 : 0);
      p.foreground[c] = WithoutPadding(ExpandParameters(setaf, ansi));
    }
  }
  if (!setab.empty())
    for (int c = 0; c < 8; ++c) p.background[c] = WithoutPadding(ExpandParameters(setab, kAnsiOfPcColour[c]));
  // The comparison is with the raw string, so a move with padding takes the general path.
  if (cup == kAnsiCursorMove) {
    p.move = AnsiCursorMove;
  } else {
    // The function owns a copy, since `cup` is a view into the entry and the profile may outlive
    // it.
    p.move = [cup = std::string(cup)](int row, int column) {
      return WithoutPadding(ExpandParameters(cup, row, column));
    };
  }
  return p;
}

void DropColour(TerminalProfile& profile) {
  profile.bold.clear();
  profile.blink.clear();
  for (std::string& colour : profile.foreground) colour.clear();
  for (std::string& colour : profile.background) colour.clear();
}

}  // namespace paxlor
