#include "dropfiles/bbsdev.h"

#include <array>
#include <optional>

#include "charset/ascii_case.h"
#include "charset/cp437.h"
#include "charset/named_charsets.h"
#include "charset/utf8.h"
#include "errors/numbered_error.h"
#include "platform/clock.h"

namespace paxlor {

namespace {

using Kind = LineOrigin::Kind;
using F = CallerField;

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// What every field must be: UTF-8, no control character, no white space
// at either end.  The rule broken, else nothing.
std::optional<std::string_view> TextBreach(std::string_view field) {
  std::vector<char32_t> codes;
  for (std::size_t at = 0; at < field.size();) {
    const char32_t code = NextCodePoint(field, at);
    if (code == kNoCharacter) return "is no valid UTF-8";
    if (IsControl(code)) return "holds a control character";
    codes.push_back(code);
  }
  if (!codes.empty() && (IsWhiteSpace(codes.front()) || IsWhiteSpace(codes.back())))
    return "begins or ends with white space";
  return std::nullopt;
}

bool IsCanonicalDecimal(std::string_view text, std::string_view most = {}) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  for (char c : text)
    if (!IsAsciiDigit(c)) return false;
  return most.empty() || text.size() < most.size() || (text.size() == most.size() && text <= most);
}

bool IsDottedDecimal(std::string_view text) {
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find('.', start);
    if (!IsCanonicalDecimal(text.substr(start, dot - start))) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool IsLanguageTag(std::string_view tag) {
  std::size_t start = 0;
  for (int part = 0;; ++part) {
    const std::size_t dash = tag.find('-', start);
    const std::string_view subtag = tag.substr(start, dash - start);
    if (subtag.empty() || subtag.size() > 8) return false;
    for (char c : subtag) {
      const bool letter = AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'Z';
      if (!letter && (part == 0 || !IsAsciiDigit(c))) return false;
    }
    if (part == 0 && subtag.size() == 1 && AsciiUpper(subtag[0]) != 'X' && AsciiUpper(subtag[0]) != 'I')
      return false;
    if (dash == std::string_view::npos) return true;
    start = dash + 1;
  }
}

constexpr std::array<std::string_view, 7> kCommTokens{"local",     "stdio", "socket", "serial",
                                                      "winserial", "uart",  "fossil"};

bool IsYesNo(std::string_view text) { return text == "Y" || text == "N"; }

// The rule line `n` breaks, else nothing.  Line 12 takes any name the
// built-in character sets know; a file written is held to the strict
// readers' two besides (see BbsdevLines).
std::optional<std::string> LineBreach(int n, std::string_view field, std::string_view comm) {
  if (const std::optional<std::string_view> breach = TextBreach(field)) return std::string(*breach);
  constexpr std::string_view kIntMax = "2147483647";
  constexpr std::string_view kUint64Max = "18446744073709551615";
  switch (n) {
    case 1:
      if (field.substr(0, 2) != "1." || !IsCanonicalDecimal(field.substr(2)))
        return "is no version 1.n (digits without leading zeros)";
      return std::nullopt;
    case 2:
      for (std::string_view token : kCommTokens)
        if (field == token) return std::nullopt;
      return "is no comm type: local, stdio, socket, serial, winserial, uart or fossil";
    case 3:
      if (comm == "local" || comm == "stdio")
        return field.empty() ? std::nullopt
                             : std::optional<std::string>("must be empty for " + std::string(comm));
      if (comm == "socket" || comm == "serial" || comm == "winserial")
        return IsCanonicalDecimal(field, kIntMax)
                   ? std::nullopt
                   : std::optional<std::string>("is no handle (a decimal number)");
      if (comm == "fossil")
        return IsCanonicalDecimal(field, "254")
                   ? std::nullopt
                   : std::optional<std::string>("is no FOSSIL port from 0 to 254");
      if (comm == "uart") {
        const bool hex = field.size() >= 6 && field[4] == ',' &&
                         field.substr(0, 4).find_first_not_of("0123456789ABCDEF") == std::string_view::npos &&
                         IsCanonicalDecimal(field.substr(5), "15");
        return hex ? std::nullopt : std::optional<std::string>("is no UART address and IRQ (HHHH,I)");
      }
      return std::nullopt;
    case 4:
    case 5:
    case 14:
    case 15:
    case 16:
      return field.empty() ? std::optional<std::string>("is empty") : std::nullopt;
    case 6:
    case 7:
      return IsCanonicalDecimal(field, "65535") && field != "0"
                 ? std::nullopt
                 : std::optional<std::string>("is no number from 1 to 65535 without leading zeros");
    case 8:
    case 9:
    case 19:
      return IsYesNo(field) ? std::nullopt : std::optional<std::string>("is neither Y nor N");
    case 10:
      return field.empty() || IsDottedDecimal(field) ? std::nullopt
                                                     : std::optional<std::string>("is no dotted version");
    case 11:
      return field.empty() || UtcInstant(field)
                 ? std::nullopt
                 : std::optional<std::string>("is no time YYYY-MM-DDTHH:MM:SSZ");
    case 12:
      return NamedCharsetGlyphs(field) ? std::nullopt
                                       : std::optional<std::string>("names no known character set");
    case 13:
      return IsLanguageTag(field) ? std::nullopt : std::optional<std::string>("is no language tag");
    case 17:
      return field == "sysop" || field == "cosysop" || IsCanonicalDecimal(field, kUint64Max)
                 ? std::nullopt
                 : std::optional<std::string>("is no security level: sysop, cosysop or a number");
    case 18:
      return IsCanonicalDecimal(field, kUint64Max) ? std::nullopt
                                                   : std::optional<std::string>("is no node number");
    default:
      return std::nullopt;
  }
}

// A name longer than its line takes, cut at a character's boundary, with
// the white space the cut leaves at its end dropped.
FormedLine CutToLine(FormedLine formed) {
  std::string& text = formed.text;
  if (text.size() <= kBbsdevLongestName) return formed;
  formed.cut_from = text.size();
  std::size_t end = kBbsdevLongestName;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  // The last character that is no white space ends the name.
  std::size_t kept = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t code = NextCodePoint(text, at);
    if (code == kNoCharacter) break;
    if (!IsWhiteSpace(code)) kept = at;
  }
  text.resize(kept);
  return formed;
}

[[noreturn]] void Breach(int line, std::string_view rule) {
  Raise(5, Step::kReadDoorInfo, "BBSDEV.DRP line " + std::to_string(line) + " " + std::string(rule));
}

[[noreturn]] void FileBreach(std::string_view rule) {
  Raise(5, Step::kReadDoorInfo, "BBSDEV.DRP " + std::string(rule));
}

}  // namespace

void ReadBbsdev(std::string_view bytes, std::int64_t now, CallerRecord& caller) {
  if (bytes.size() > kBbsdevMaxBytes) FileBreach("is larger than 4 KiB");
  if (bytes.starts_with("\xEF\xBB\xBF")) FileBreach("begins with a byte order mark");
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find('\n', start);
    const bool ended = end != std::string_view::npos;
    if (!ended) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (ended && line.ends_with('\r')) line.remove_suffix(1);
    const int number = static_cast<int>(lines.size() + 1);
    if (line.find('\r') != std::string_view::npos) Breach(number, "holds a CR that ends no line");
    if (line.find('\0') != std::string_view::npos) Breach(number, "holds a NUL byte");
    lines.push_back(line);
    start = end + 1;
  }
  if (lines.size() < static_cast<std::size_t>(kBbsdevLines)) Raise(62, Step::kPastEnd);
  if (!bytes.ends_with('\n')) FileBreach("does not end with LF");
  if (lines[0] == "1.0" && lines.size() != static_cast<std::size_t>(kBbsdevLines))
    FileBreach("of version 1.0 has more than 19 lines");
  for (int n = 1; n <= kBbsdevLines; ++n)
    if (const std::optional<std::string> breach =
            LineBreach(n, lines[static_cast<std::size_t>(n - 1)], lines[1]))
      Breach(n, *breach);

  auto line = [&lines](int n) { return std::string(lines[static_cast<std::size_t>(n - 1)]); };
  auto text = [&](CallerField field, int n) {
    caller.Set(field, Utf8ToCp437(lines[static_cast<std::size_t>(n - 1)]), {n});
    caller.SetUtf8(field, line(n));
  };
  const std::string comm = line(2);
  caller.comm = comm == "local"    ? CommType::kLocal
                : comm == "stdio"  ? CommType::kStandardIo
                : comm == "socket" ? CommType::kSocket
                                   : CommType::kSerial;
  caller.comm_source = {2};
  if (!lines[2].empty()) caller.Set(F::kHandle, line(3), {3});
  text(F::kAlias, 4);
  text(F::kUserKey, 5);
  caller.Set(F::kColumns, line(6), {6});
  caller.Set(F::kRows, line(7), {7});
  caller.graphics = line(8) == "N" ? Graphics::kAscii : line(9) == "Y" ? Graphics::kRip : Graphics::kAnsi;
  caller.graphics_source = {8, 9};
  if (!lines[9].empty()) caller.Set(F::kCterm, line(10), {10});
  // The whole minutes until logoff, rounded up: a file read a second later
  // loses no minute.
  std::int64_t minutes = kUnlimitedMinutes;
  if (const std::optional<std::int64_t> logoff = UtcInstant(lines[10])) {
    const std::int64_t left = *logoff - now;
    minutes = left <= 0 ? 0 : (left + 59) / 60;
  }
  caller.Set(F::kMinutes, std::to_string(minutes), {11});
  caller.Set(F::kEncoding, line(12), {12});
  caller.Set(F::kLanguage, line(13), {13});
  text(F::kSoftware, 14);
  text(F::kBbsName, 15);
  text(F::kSysopName, 16);
  const std::string security = line(17);
  caller.Set(F::kSecurity, security == "sysop" ? "255" : security == "cosysop" ? "254" : security, {17});
  caller.SetUtf8(F::kSecurity, security);
  caller.Set(F::kNode, line(18), {18});
}

std::vector<FormedLine> BbsdevLines(const CallerRecord& caller, const FormingContext& context) {
  // A field as UTF-8: as the file gave it, else its code page 437 turned,
  // without the blanks at either end that the strict readers refuse (as
  // the writers of this format strip them).  An empty one tells nothing.
  auto utf8 = [&caller](CallerField field) -> std::optional<std::string> {
    std::string value;
    if (std::optional<std::string> own = caller.Utf8Of(field))
      value = std::move(*own);
    else if (const std::optional<std::string>& text = caller.Get(field))
      value = Cp437ToUtf8(*text);
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    return value.substr(first, value.find_last_not_of(' ') + 1 - first);
  };
  auto from = [&](CallerField field, std::string_view otherwise, auto valid) -> FormedLine {
    const std::optional<std::string> value = utf8(field);
    if (!value) return {std::string(otherwise), {Kind::kAbsent, field}};
    if (!valid(*value)) return {std::string(otherwise), {Kind::kNoNumber, field}};
    return {*value, {Kind::kField, field}};
  };
  // A name, cut to the line's length as DOOR.SYS cuts it.
  auto name = [&](CallerField field, std::string_view otherwise) {
    return CutToLine(from(field, otherwise, [](const std::string&) { return true; }));
  };
  // A number as every writer reads one ("007" is 7), written without its
  // leading zeros; `valid` holds the canonical digits to the line's range.
  auto number = [&](CallerField field, std::string_view otherwise, auto valid) -> FormedLine {
    const std::optional<std::string> value = utf8(field);
    if (!value) return {std::string(otherwise), {Kind::kAbsent, field}};
    std::optional<std::string> digits = NumberDigits(*value);
    if (!digits || !valid(*digits)) return {std::string(otherwise), {Kind::kNoNumber, field}};
    return {std::move(*digits), {Kind::kNumber, field}};
  };
  auto any = [](const std::string&) { return true; };
  auto size = [](const std::string& value) { return IsCanonicalDecimal(value, "65535") && value != "0"; };

  std::vector<FormedLine> lines;
  lines.reserve(kBbsdevLines);
  lines.push_back({"1.0", {Kind::kFixed}});
  if (context.socket) {
    lines.push_back({"socket", {Kind::kSocket}});
    lines.push_back({std::to_string(*context.socket), {Kind::kSocket}});
  } else {
    lines.push_back({caller.local() ? "local" : "stdio", {Kind::kCaller}});
    lines.push_back({"", {Kind::kCaller}});
  }
  FormedLine alias = name(F::kAlias, "");
  if (alias.origin.kind != Kind::kField) alias = name(F::kRealName, "");
  lines.push_back(alias);
  // The user key, on which doors key their saves, is never cut.
  FormedLine key = from(F::kUserKey, "", any);
  if (key.origin.kind != Kind::kField) key = number(F::kUserNumber, "", any);
  if (key.origin.kind != Kind::kNumber && key.origin.kind != Kind::kField) key = alias;
  lines.push_back(key);
  lines.push_back(number(F::kColumns, "80", size));
  lines.push_back(number(F::kRows, "24", size));
  lines.push_back({caller.ansi() ? "Y" : "N", {Kind::kGraphics}});
  lines.push_back({caller.graphics == Graphics::kRip ? "Y" : "N", {Kind::kGraphics}});
  lines.push_back(from(F::kCterm, "", [](const std::string& value) { return IsDottedDecimal(value); }));
  // The time of logoff: now and the minutes left, none where there is no
  // limit.
  const FormedLine minutes = number(F::kMinutes, "60", any);
  const std::int64_t left = minutes.text.size() > 9 ? kUnlimitedMinutes : std::stoll(minutes.text);
  lines.push_back(
      {left >= kUnlimitedMinutes ? "" : UtcText(context.now.epoch_seconds + left * 60), minutes.origin});
  // The strict readers take two names of a set: each other name of the
  // same set is written as theirs.
  FormedLine encoding = from(F::kEncoding, "IBM437", any);
  if (IsCp437Name(encoding.text)) encoding.text = "IBM437";
  if (IsUtf8Name(encoding.text)) encoding.text = "UTF-8";
  lines.push_back(encoding);
  lines.push_back(from(F::kLanguage, "en-US", [](const std::string& value) { return IsLanguageTag(value); }));
  FormedLine software = name(F::kSoftware, "PAXLOR 1.0");
  lines.push_back(software);
  FormedLine board = name(F::kBbsName, "");
  if (board.origin.kind != Kind::kField) board = software;
  lines.push_back(board);
  lines.push_back(name(F::kSysopName, "Sysop"));
  const std::optional<std::string> level = utf8(F::kSecurity);
  if (level == "sysop" || level == "cosysop")
    lines.push_back({*level, {Kind::kField, F::kSecurity}});
  else
    lines.push_back(number(F::kSecurity, "0", any));
  lines.push_back(number(F::kNode, "1", any));
  lines.push_back({"N", {Kind::kFixed}});

  // The file must pass the strict readers' checks: nothing is written that
  // a door would refuse.
  std::size_t bytes = 0;
  for (int n = 1; n <= kBbsdevLines; ++n) {
    const std::string& field = lines[static_cast<std::size_t>(n - 1)].text;
    bytes += field.size() + 2;
    std::optional<std::string> breach = LineBreach(n, field, lines[1].text);
    if (!breach && n == 5 && field.size() > kBbsdevLongestName)
      breach = "is longer than " + std::to_string(kBbsdevLongestName) +
               " bytes: the user key, on which doors key their saves, is never cut";
    if (!breach && n == 12 && !EqualIgnoringCase(field, "IBM437") && !IsUtf8Name(field))
      breach = "names a character set that the strict readers refuse: they take IBM437 and UTF-8";
    if (breach)
      Raise(5, Step::kFormDropFile,
            "BBSDEV.DRP line " + std::to_string(n) + " would be \"" + Utf8ToCp437(field) + "\", which " +
                *breach);
  }
  if (bytes > kBbsdevMaxBytes) Raise(5, Step::kFormDropFile, "BBSDEV.DRP would be larger than 4 KiB");
  return lines;
}

}  // namespace paxlor
