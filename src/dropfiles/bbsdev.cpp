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

// The strict readers' rule for a line.
enum class Rule : unsigned char {
  kVersion,   // "1." and digits without leading zeros
  kCommType,  // one of kCommTokens
  kHandle,    // by the comm type: empty, a handle, a FOSSIL port, a UART
  kName,      // not empty
  kSize,      // 1 to 65535
  kYesNo,     // Y or N
  kDotted,    // empty, or numbers joined by dots
  kLogoff,    // empty, or YYYY-MM-DDTHH:MM:SSZ
  kCharset,   // a set the built-in tables know
  kLanguage,  // a language tag
  kSecurity,  // sysop, cosysop or a number
  kNode,      // a number
};

// The nineteen lines: the record's field each holds (kNone for a line of
// the format's own), the rule the strict readers hold it to, and what is
// written where the record has no such field.
struct BbsdevLine {
  CallerField field;
  Rule rule;
  std::string_view otherwise;
  CallerField also = F::kNone;  // the field written where `field` is absent
  int same_as = 0;              // else the text of this line
  bool cut = false;             // a name cut to kBbsdevLongestName
};
constexpr int kCommLine = 2;
constexpr int kAnsiLine = 8;
constexpr int kRipLine = 9;
constexpr std::array<BbsdevLine, kBbsdevLines> kLines{{
    {F::kNone, Rule::kVersion, "1.0"},
    {F::kNone, Rule::kCommType, {}},
    {F::kHandle, Rule::kHandle, {}},
    {F::kAlias, Rule::kName, {}, F::kRealName, 0, true},
    // The user key, on which doors key their saves, is never cut.
    {F::kUserKey, Rule::kName, {}, F::kUserNumber, 4},
    {F::kColumns, Rule::kSize, "80"},
    {F::kRows, Rule::kSize, "24"},
    {F::kNone, Rule::kYesNo, {}},  // ANSI
    {F::kNone, Rule::kYesNo, {}},  // RIP
    {F::kCterm, Rule::kDotted, {}},
    {F::kMinutes, Rule::kLogoff, "60"},
    {F::kEncoding, Rule::kCharset, "IBM437"},
    {F::kLanguage, Rule::kLanguage, "en-US"},
    {F::kSoftware, Rule::kName, "PAXLOR 1.0", F::kNone, 0, true},
    {F::kBbsName, Rule::kName, {}, F::kNone, 14, true},
    {F::kSysopName, Rule::kName, "Sysop", F::kNone, 0, true},
    {F::kSecurity, Rule::kSecurity, "0"},
    {F::kNode, Rule::kNode, "1"},
    {F::kNone, Rule::kYesNo, "N"},  // the local display
}};

const BbsdevLine& LineOf(int n) { return kLines[static_cast<std::size_t>(n - 1)]; }

// The rule `field` of line `n` breaks, else nothing.  A charset line takes
// any name the built-in character sets know; a file written is held to
// the strict readers' two besides (see BbsdevLines).
std::optional<std::string> LineBreach(int n, std::string_view field, std::string_view comm) {
  if (const std::optional<std::string_view> breach = TextBreach(field)) return std::string(*breach);
  constexpr std::string_view kIntMax = "2147483647";
  constexpr std::string_view kUint64Max = "18446744073709551615";
  auto unless = [](bool kept, std::string_view rule) {
    return kept ? std::nullopt : std::optional<std::string>(rule);
  };
  switch (LineOf(n).rule) {
    case Rule::kVersion:
      return unless(field.substr(0, 2) == "1." && IsCanonicalDecimal(field.substr(2)),
                    "is no version 1.n (digits without leading zeros)");
    case Rule::kCommType:
      for (std::string_view token : kCommTokens)
        if (field == token) return std::nullopt;
      return "is no comm type: local, stdio, socket, serial, winserial, uart or fossil";
    case Rule::kHandle:
      if (comm == "local" || comm == "stdio")
        return unless(field.empty(), "must be empty for " + std::string(comm));
      if (comm == "socket" || comm == "serial" || comm == "winserial")
        return unless(IsCanonicalDecimal(field, kIntMax), "is no handle (a decimal number)");
      if (comm == "fossil")
        return unless(IsCanonicalDecimal(field, "254"), "is no FOSSIL port from 0 to 254");
      if (comm == "uart")
        return unless(
            field.size() >= 6 && field[4] == ',' &&
                field.substr(0, 4).find_first_not_of("0123456789ABCDEF") == std::string_view::npos &&
                IsCanonicalDecimal(field.substr(5), "15"),
            "is no UART address and IRQ (HHHH,I)");
      return std::nullopt;
    case Rule::kName:
      return unless(!field.empty(), "is empty");
    case Rule::kSize:
      return unless(IsCanonicalDecimal(field, "65535") && field != "0",
                    "is no number from 1 to 65535 without leading zeros");
    case Rule::kYesNo:
      return unless(IsYesNo(field), "is neither Y nor N");
    case Rule::kDotted:
      return unless(field.empty() || IsDottedDecimal(field), "is no dotted version");
    case Rule::kLogoff:
      return unless(field.empty() || UtcInstant(field), "is no time YYYY-MM-DDTHH:MM:SSZ");
    case Rule::kCharset:
      return unless(NamedCharsetGlyphs(field).has_value(), "names no known character set");
    case Rule::kLanguage:
      return unless(IsLanguageTag(field), "is no language tag");
    case Rule::kSecurity:
      return unless(field == "sysop" || field == "cosysop" || IsCanonicalDecimal(field, kUint64Max),
                    "is no security level: sysop, cosysop or a number");
    case Rule::kNode:
      return unless(IsCanonicalDecimal(field, kUint64Max), "is no node number");
  }
  return std::nullopt;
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
  const std::string comm = line(kCommLine);
  caller.comm = comm == "local"    ? CommType::kLocal
                : comm == "stdio"  ? CommType::kStandardIo
                : comm == "socket" ? CommType::kSocket
                                   : CommType::kSerial;
  caller.comm_source = {kCommLine};
  caller.graphics = line(kAnsiLine) == "N"  ? Graphics::kAscii
                    : line(kRipLine) == "Y" ? Graphics::kRip
                                            : Graphics::kAnsi;
  caller.graphics_source = {kAnsiLine, kRipLine};
  for (int n = 1; n <= kBbsdevLines; ++n) {
    const BbsdevLine& spec = LineOf(n);
    const std::string field = line(n);
    switch (spec.rule) {
      case Rule::kName:
        caller.Set(spec.field, Utf8ToCp437(field), {n});
        caller.SetUtf8(spec.field, field);
        break;
      case Rule::kHandle:
      case Rule::kDotted:
        if (!field.empty()) caller.Set(spec.field, field, {n});
        break;
      case Rule::kSize:
      case Rule::kCharset:
      case Rule::kLanguage:
      case Rule::kNode:
        caller.Set(spec.field, field, {n});
        break;
      case Rule::kLogoff: {
        // The whole minutes until logoff, rounded up: a file read a second
        // later loses no minute.
        std::int64_t minutes = kUnlimitedMinutes;
        if (const std::optional<std::int64_t> logoff = UtcInstant(field)) {
          const std::int64_t left = *logoff - now;
          minutes = left <= 0 ? 0 : (left + 59) / 60;
        }
        caller.Set(spec.field, std::to_string(minutes), {n});
        break;
      }
      case Rule::kSecurity:
        caller.Set(spec.field, field == "sysop" ? "255" : field == "cosysop" ? "254" : field, {n});
        caller.SetUtf8(spec.field, field);
        break;
      case Rule::kVersion:
      case Rule::kCommType:
      case Rule::kYesNo:
        break;  // read above, or of no field
    }
  }
}

std::vector<FormedLine> BbsdevLines(const CallerRecord& caller, const FormingContext& context) {
  if (context.com)
    Raise(5, Step::kFormDropFile,
          "BBSDEV.DRP cannot say a caller on COM " + std::to_string(*context.com) +
              ": its fossil form, which --com would need, is refused by every strict reader off DOS");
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
  for (int n = 1; n <= kBbsdevLines; ++n) {
    const BbsdevLine& spec = LineOf(n);
    FormedLine formed;
    switch (spec.rule) {
      case Rule::kVersion:
        formed = {std::string(spec.otherwise), {Kind::kFixed}};
        break;
      case Rule::kCommType:
        formed = context.socket
                     ? FormedLine{"socket", {context.door_socket ? Kind::kDoorSocket : Kind::kSocket}}
                     : FormedLine{caller.local() ? "local" : "stdio", {Kind::kCaller}};
        break;
      case Rule::kHandle:
        formed = context.socket ? FormedLine{std::to_string(*context.socket),
                                             {context.door_socket ? Kind::kDoorSocket : Kind::kSocket}}
                                : FormedLine{"", {Kind::kCaller}};
        break;
      case Rule::kName:
        formed = from(spec.field, spec.otherwise, any);
        if (formed.origin.kind != Kind::kField && spec.also != F::kNone)
          formed = spec.also == F::kUserNumber ? number(spec.also, "", any) : from(spec.also, "", any);
        if (formed.origin.kind != Kind::kField && formed.origin.kind != Kind::kNumber && spec.same_as != 0)
          formed = lines[static_cast<std::size_t>(spec.same_as - 1)];
        if (spec.cut) formed = CutToLine(std::move(formed));
        break;
      case Rule::kSize:
        formed = number(spec.field, spec.otherwise, size);
        break;
      case Rule::kYesNo:
        formed = n == kAnsiLine ? FormedLine{caller.ansi() ? "Y" : "N", {Kind::kGraphics}}
                 : n == kRipLine
                     ? FormedLine{caller.graphics == Graphics::kRip ? "Y" : "N", {Kind::kGraphics}}
                     : FormedLine{std::string(spec.otherwise), {Kind::kFixed}};
        break;
      case Rule::kDotted:
        formed =
            from(spec.field, spec.otherwise, [](const std::string& value) { return IsDottedDecimal(value); });
        break;
      case Rule::kLogoff: {
        // Now and the minutes left, none where there is no limit.
        const FormedLine minutes = number(spec.field, spec.otherwise, any);
        const std::int64_t left = minutes.text.size() > 9 ? kUnlimitedMinutes : std::stoll(minutes.text);
        formed = {left >= kUnlimitedMinutes ? "" : UtcText(context.now.epoch_seconds + left * 60),
                  minutes.origin};
        break;
      }
      case Rule::kCharset:
        // The strict readers take two names of a set: each other name of
        // the same set is written as theirs.
        formed = from(spec.field, spec.otherwise, any);
        if (IsCp437Name(formed.text)) formed.text = "IBM437";
        if (IsUtf8Name(formed.text)) formed.text = "UTF-8";
        break;
      case Rule::kLanguage:
        formed =
            from(spec.field, spec.otherwise, [](const std::string& value) { return IsLanguageTag(value); });
        break;
      case Rule::kSecurity: {
        const std::optional<std::string> level = utf8(spec.field);
        formed = level == "sysop" || level == "cosysop" ? FormedLine{*level, {Kind::kField, spec.field}}
                                                        : number(spec.field, spec.otherwise, any);
        break;
      }
      case Rule::kNode:
        formed = number(spec.field, spec.otherwise, any);
        break;
    }
    lines.push_back(std::move(formed));
  }

  // The file must pass the strict readers' checks: nothing is written that
  // a door would refuse.
  std::size_t bytes = 0;
  for (int n = 1; n <= kBbsdevLines; ++n) {
    const std::string& field = lines[static_cast<std::size_t>(n - 1)].text;
    bytes += field.size() + 2;
    const BbsdevLine& spec = LineOf(n);
    std::optional<std::string> breach = LineBreach(n, field, lines[kCommLine - 1].text);
    if (!breach && spec.rule == Rule::kName && !spec.cut && field.size() > kBbsdevLongestName)
      breach = "is longer than " + std::to_string(kBbsdevLongestName) +
               " bytes: the user key, on which doors key their saves, is never cut";
    if (!breach && spec.rule == Rule::kCharset && !EqualIgnoringCase(field, "IBM437") && !IsUtf8Name(field))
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
