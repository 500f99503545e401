/*
 * Describes each drop file format as constant data and answers questions about names, layouts and
 * line counts from it. Small builders make the line specs, a table of specs gives a format's lines
 * in file order, and one row per format joins that table to its names and its required line count.
 * Lookups by format index the rows directly, while lookups by file name compare against patterns
 * in which a lower-case n stands for the node. All of it is fixed at compile time, so no call
 * depends on an earlier one.
 */
#include "dropfiles/formats.h"

#include <algorithm>
#include <array>
#include <vector>

#include "charset/ascii_case.h"
#include "dropfiles/line_forms.h"

namespace paxlor {

namespace {

using F = CallerField;

constexpr LineSpec Fixed(std::string_view text) { return {Form::kFixed, F::kNone, text}; }
// The spec takes its text before `also`, the reverse of the parameters here; swapping the two at a
// call would put a field where a text belongs.
constexpr LineSpec Text(F field, F also = F::kNone, std::string_view otherwise = {}, std::size_t limit = 77) {
  return {Form::kText, field, otherwise, also, limit};
}
constexpr LineSpec Number(F field, std::string_view otherwise) { return {Form::kNumber, field, otherwise}; }
constexpr LineSpec Capped(F field, std::string_view otherwise) { return {Form::kCapped, field, otherwise}; }
constexpr LineSpec Is(Form form, F field = F::kNone, std::string_view text = {}, F also = F::kNone) {
  return {form, field, text, also};
}
// A line whose reader takes its value alone, not whether the caller is
// local, which other lines of the format tell.
constexpr LineSpec ValueOnly(LineSpec spec) {
  spec.tells_comm = false;
  return spec;
}
// A line a DOS door stops reading at when it is empty: it holds "NONE"
// for one (a sysop's LORD wrapper fills DOOR.SYS's phones and password so).
constexpr LineSpec NoneForDos(LineSpec spec) {
  spec.dos_fill = true;
  return spec;
}
// A line written for the readers that want it, and never read back.
constexpr LineSpec WrittenOnly(LineSpec spec) {
  spec.read = false;
  return spec;
}

constexpr LineSpec kMinutes = Capped(F::kMinutes, "60");
constexpr LineSpec kSecurity = Number(F::kSecurity, "0");
constexpr LineSpec kUserNumber = Number(F::kUserNumber, "0");
constexpr LineSpec kNode = Number(F::kNode, "1");
constexpr LineSpec kSeconds = Is(Form::kSeconds, F::kSeconds);
constexpr LineSpec kAlias = Text(F::kAlias, F::kRealName);
constexpr LineSpec kDirectory = Is(Form::kDirectory);

constexpr std::array kSfdoorsDat{
    kUserNumber,
    kAlias,
    Fixed(""),  // the password, never carried
    WrittenOnly(Is(Form::kFirstWord, F::kAlias, {}, F::kRealName)),
    Is(Form::kRate, F::kBaud, {}, F::kDteRate),
    Is(Form::kPort, F::kPort),
    kMinutes,
    Is(Form::kDaySeconds),
    kDirectory,
    Is(Form::kGraphics, F::kNone, "TRUE|FALSE"),
    kSecurity,
    Fixed("0"),
    Fixed("0"),
    WrittenOnly(kMinutes),
    Is(Form::kDaySeconds),
    Fixed("0"),
    Fixed("FALSE"),
    Fixed("FALSE"),
    Fixed("FALSE"),
    Is(Form::kRate, F::kDteRate, {}, F::kBaud),
    Fixed("FALSE"),
    Fixed("0"),
    Fixed("0"),
    kNode,
    Fixed("0"),
    Fixed("0"),
    Fixed("0"),
    Fixed("0"),
    Fixed("0"),
    Fixed("0"),
    Text(F::kPhone),
    Text(F::kLocation),
};

constexpr std::array kDoorSys{
    Is(Form::kComPort, F::kPort, ":"),
    Is(Form::kAnyRate, F::kBaud, {}, F::kDteRate),
    Fixed("8"),
    kNode,
    Is(Form::kAnyRate, F::kDteRate, {}, F::kBaud),
    Fixed("Y"),
    Fixed("Y"),
    Fixed("Y"),
    Fixed("Y"),
    kAlias,
    Text(F::kLocation),
    NoneForDos(Text(F::kPhone)),
    NoneForDos(Text(F::kDataPhone, F::kPhone)),
    NoneForDos(Fixed("")),  // the password, never carried
    kSecurity,
    Fixed("0"),
    Is(Form::kDate),
    kSeconds,
    kMinutes,
    Is(Form::kGraphics, F::kNone, "GR|NG"),
    Number(F::kRows, "24"),
    Fixed("N"),
    Fixed(""),
    Fixed("0"),
    Fixed("12/31/99"),
    kUserNumber,
    Fixed("Z"),
    Fixed("0"),
    Fixed("0"),
    Fixed("0"),
    Fixed("999999"),
    Fixed("01/01/70"),
    kDirectory,
    kDirectory,
    Text(F::kSysopName, F::kNone, "Sysop"),
    kAlias,
    Fixed("00:00"),
    Fixed("Y"),
    Fixed("N"),
    Fixed("Y"),
    Fixed("7"),
    Fixed("0"),
    Is(Form::kDate),
    Is(Form::kTime),
    Fixed("00:00"),
    Fixed("9999"),
    Fixed("0"),
    Fixed("0"),
    Fixed("0"),
    Fixed(""),
    Fixed("0"),
    Fixed("0"),
};

constexpr std::array kDoor32Sys{
    Is(Form::kCommType),
    Is(Form::kHandle, F::kHandle),
    Is(Form::kRate, F::kBaud, {}, F::kDteRate),
    // The BBS's software, which no reader takes; never empty.
    WrittenOnly(Text(F::kBbsName, F::kNone, "PAXLOR")),
    kUserNumber,
    Text(F::kRealName, F::kAlias, {}, 32),
    Text(F::kAlias, F::kRealName, {}, 32),
    kSecurity,
    kMinutes,
    Is(Form::kGraphics, F::kNone, "1|0"),
    kNode,
};

constexpr std::array kDorinfoDef{
    Text(F::kBbsName, F::kNone, "BBS"),
    Is(Form::kFirstWord, F::kSysopName, "SYSOP"),
    Is(Form::kRestWords, F::kSysopName),
    Is(Form::kComPort, F::kPort),
    Is(Form::kBaudSetting, F::kBaud, {}, F::kDteRate),
    Fixed("0"),
    Is(Form::kFirstWord, F::kAlias, {}, F::kRealName),
    Is(Form::kRestWords, F::kAlias, {}, F::kRealName),
    Text(F::kLocation),
    Is(Form::kGraphics, F::kNone, "1|0"),
    kSecurity,
    kMinutes,
    Fixed("-1"),
};

constexpr std::array kChainTxt{
    kUserNumber,
    Text(F::kAlias, F::kRealName, {}, 32),
    Text(F::kRealName, F::kAlias, {}, 32),
    Fixed(""),  // the call sign, never carried
    Fixed("0"),
    Fixed("?"),
    Fixed("0"),
    Is(Form::kDate),
    Fixed("80"),
    Number(F::kRows, "24"),
    kSecurity,
    Fixed("0"),
    Fixed("0"),
    Is(Form::kGraphics, F::kNone, "1|0"),
    Is(Form::kLocalWord, F::kNone, "0|1"),
    kSeconds,
    kDirectory,
    kDirectory,
    Fixed("node.log"),
    Is(Form::kKeyboardRate, F::kBaud, {}, F::kDteRate),
    Is(Form::kPortAlways, F::kPort),
    Text(F::kBbsName, F::kNone, "BBS"),
    Text(F::kSysopName, F::kNone, "Sysop", 12),
    Is(Form::kDaySeconds),
    Fixed("0"),
    Fixed("0"),
    Fixed("0"),
    Fixed("0"),
    Fixed("0"),
    Fixed("8N1"),
};

constexpr std::array kCallinfoBbs{
    kAlias,
    Is(Form::kRateCode, F::kBaud, {}, F::kDteRate),
    Text(F::kLocation),
    kSecurity,
    kMinutes,
    Is(Form::kGraphics, F::kNone, "COLOR|MONO"),
    Fixed(""),  // the password, never carried
    kUserNumber,
    kSeconds,
    Is(Form::kTime),
    Is(Form::kTimeAndDate),
    Fixed(""),
    Fixed("0"),
    Fixed("0"),
    Fixed("0"),
    Fixed("0"),
    Text(F::kPhone),
    Is(Form::kDateAndTime),
    Fixed("NOVICE"),
    Fixed("All"),
    Is(Form::kDate),
    Fixed("0"),
    Number(F::kRows, "24"),
    Fixed("0"),
    Fixed("0"),
    Fixed("0"),
    Fixed("8"),
    Is(Form::kLocalWord, F::kNone, "LOCAL|REMOTE"),
    ValueOnly(Is(Form::kComPort, F::kPort)),
    Fixed("01/01/70"),
    Is(Form::kRate, F::kDteRate, {}, F::kBaud),
    Fixed("FALSE"),
    Fixed("Normal Connection"),
    Is(Form::kDateAndTime),
    kNode,
    Fixed("0"),
};

// An entry's place in its table is its line number, so one left out or doubled would shift every
// line after it. The sizes catch that; they do not catch two entries changed round.
static_assert(kSfdoorsDat.size() == 32 && kDoorSys.size() == 52 && kDoor32Sys.size() == 11 &&
              kDorinfoDef.size() == 13 && kChainTxt.size() == 30 && kCallinfoBbs.size() == 36);

struct FormatInfo {
  // The two rate lines are found in the layout, not given by hand, so they follow any change to a
  // table. CALLINFO.BBS gets 2 and 31, SFDOORS.DAT gets 0 and 5.
  constexpr FormatInfo(DropFormat format, std::string_view name, std::string_view screen_name,
                       std::string_view note, int required, std::span<const LineSpec> layout)
      : format(format),
        name(name),
        screen_name(screen_name),
        note(note),
        required(required),
        layout(layout),
        rate_code_line(FirstLineOf(layout, Form::kRateCode)),
        rate_line(FirstLineOf(layout, Form::kRate)) {}
  DropFormat format;
  std::string_view name;         // n standing for the node of DORINFOn.DEF
  std::string_view screen_name;  // '?' standing for n
  std::string_view note;         // what the name's letters stand for
  int required;                  // the lines a file must have
  std::span<const LineSpec> layout;
  int rate_code_line;  // the line of a rate code, 0 for none
  int rate_line;       // the first line of a rate
};

// BBSDEV.DRP is read and formed by its own rules (bbsdev.h), DOORFILE.SR
// from the caller summary: neither by a layout.
constexpr std::array<FormatInfo, kDropFormatCount> kFormats{{
    {DropFormat::kSfdoorsDat, "SFDOORS.DAT", "Sfdoors.Dat", {}, 32, kSfdoorsDat},
    {DropFormat::kDoorSys, "DOOR.SYS", "Door.Sys", {}, 20, kDoorSys},
    {DropFormat::kDoor32Sys, "DOOR32.SYS", "Door32.Sys", {}, 10, kDoor32Sys},
    {DropFormat::kDorinfoDef, "DORINFOn.DEF", "Dorinfo?.Def", "n = 0-9 or A-Z", 12, kDorinfoDef},
    {DropFormat::kChainTxt, "CHAIN.TXT", "Chain.Txt", {}, 21, kChainTxt},
    {DropFormat::kCallinfoBbs, "CALLINFO.BBS", "Callinfo.Bbs", {}, 29, kCallinfoBbs},
    {DropFormat::kBbsdevDrp, "BBSDEV.DRP", "Bbsdev.Drp", {}, 19, {}},
    {DropFormat::kDoorfileSr, "DOORFILE.SR", "Doorfile.Sr", {}, 0, {}},
}};
// Each format's row stands at its own place.
static_assert([] {
  // InfoOf uses the enum's value as an index with no search or check, so a row out of place would
  // answer for another format.
  for (std::size_t i = 0; i < kDropFormatCount; ++i)
    if (static_cast<std::size_t>(kFormats[i].format) != i) return false;
  return true;
}());

// DOORFILE.SR must stay first: ReadFormats drops the first entry to leave the formats that can be
// read.
constexpr std::array<DropFormat, kDropFormatCount> kWritten{
    DropFormat::kDoorfileSr, DropFormat::kSfdoorsDat, DropFormat::kDoorSys,     DropFormat::kDoor32Sys,
    DropFormat::kDorinfoDef, DropFormat::kChainTxt,   DropFormat::kCallinfoBbs, DropFormat::kBbsdevDrp};

const FormatInfo& InfoOf(DropFormat format) { return kFormats[static_cast<std::size_t>(format)]; }

bool IsDorinfoNumber(char c) { return IsAsciiDigit(c) || (AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'Z'); }

// Only a lower-case n in the pattern is a wildcard, and the name alone is raised to upper case, so
// the names in kFormats must otherwise be in capitals. "dorinfo1.def" matches DORINFOn.DEF;
// "DORINFO10.DEF" fails on its length.
bool NameMatches(std::string_view pattern, std::string_view name) {
  if (pattern.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool ok = pattern[i] == 'n' ? IsDorinfoNumber(name[i]) : AsciiUpper(name[i]) == pattern[i];
    if (!ok) return false;
  }
  return true;
}

// The edits that turn `name` into a name of `pattern`'s form, where 'n'
// stands for any node letter; counted up to 2.
int EditsToPattern(std::string_view name, std::string_view pattern) {
  // Two rows are enough for the edit distance: previous[j] holds the edits from the part of `name`
  // already handled to the first j characters of the pattern. The first row is 0, 1, 2 and so on,
  // the cost of adding each character to nothing.
  std::vector<int> previous(pattern.size() + 1);
  std::vector<int> current(pattern.size() + 1);
  for (std::size_t j = 0; j <= pattern.size(); ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= name.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= pattern.size(); ++j) {
      const char c = name[i - 1];
      const bool same = pattern[j - 1] == 'n' ? IsDorinfoNumber(c) : AsciiUpper(c) == pattern[j - 1];
      // The three choices are to drop the name's character, to add the pattern's, or to keep or
      // replace it. "DOR.SYS" reaches DOOR.SYS by one addition, so the distance is 1.
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
    }
    // After the swap the finished row is in `previous`, which is why the result is read from
    // there; for an empty name it is still the first row, and the result is the pattern's length.
    std::swap(previous, current);
  }
  return previous[pattern.size()];
}

std::string_view Stem(std::string_view name) { return name.substr(0, name.find('.')); }

bool IsRead(const FormatInfo& info) { return info.format != DropFormat::kDoorfileSr; }

}  // namespace

std::string_view FormatName(DropFormat format) { return InfoOf(format).name; }

std::string_view NameNote(DropFormat format) { return InfoOf(format).note; }

std::span<const DropFormat> WrittenFormats() { return kWritten; }

std::span<const DropFormat> ReadFormats() { return std::span(kWritten).subspan(1); }

std::string FormatNameList(std::span<const DropFormat> formats, std::string_view last_separator, bool notes) {
  std::string list;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    // The separator goes before an item, so a list of one has none. With " or " as the last, three
    // names read "A, B or C", and two read "A or B".
    if (i > 0) list += i + 1 == formats.size() ? last_separator : ", ";
    list += FormatName(formats[i]);
    if (notes && !NameNote(formats[i]).empty()) list += " (" + std::string(NameNote(formats[i])) + ")";
  }
  return list;
}

std::optional<DropFormat> OutputFormatOfName(std::string_view file_name) {
  // The file every run writes first.
  for (auto info = kFormats.rbegin(); info != kFormats.rend(); ++info)
    if (NameMatches(info->name, file_name)) return info->format;
  return std::nullopt;
}

std::optional<DropFormat> FormatOfName(std::string_view file_name) {
  const std::optional<DropFormat> format = OutputFormatOfName(file_name);
  // An unknown name holds no format, compares unequal here and is passed on as nothing, so a
  // caller can't tell it from DOORFILE.SR.
  if (format == DropFormat::kDoorfileSr) return std::nullopt;
  return format;
}

std::optional<DropFormat> NearestFormat(std::string_view file_name) {
  for (const FormatInfo& info : kFormats) {
    if (!IsRead(info)) continue;
    const std::string_view stem = Stem(file_name);
    // The part before the dot may match whatever the extension, so "DOOR.TXT" suggests DOOR.SYS;
    // failing that, one edit in the whole name is allowed. The first row that fits wins:
    // "DOOR3.SYS" is one edit from both DOOR.SYS and DOOR32.SYS, and gives DOOR.SYS.
    if ((!stem.empty() && NameMatches(Stem(info.name), stem)) || EditsToPattern(file_name, info.name) <= 1)
      return info.format;
  }
  return std::nullopt;
}

std::string ScreenName(DropFormat format, std::string_view file_name) {
  std::string name(InfoOf(format).screen_name);
  const std::size_t n = name.find('?');
  // The node letter is taken from the same index in the file's name, so `file_name` must come
  // without a folder. "dorinfo3.def" gives "Dorinfo3.Def", and a name too short to reach that
  // place gives "Dorinfon.Def".
  if (n != std::string::npos) name[n] = n < file_name.size() ? AsciiUpper(file_name[n]) : 'n';
  return name;
}

// The span is empty for BBSDEV.DRP and DOORFILE.SR, which does not mean that those files have no
// lines.
std::span<const LineSpec> Layout(DropFormat format) { return InfoOf(format).layout; }

int RequiredLines(DropFormat format, std::span<const std::string> lines) {
  // A rate code that stands for the rate on the format's rate line needs
  // that line too.
  const FormatInfo& info = InfoOf(format);
  const auto code = static_cast<std::size_t>(info.rate_code_line);
  if (code > 0 && lines.size() >= code && lines[code - 1] == kOtherRateCode)
    return std::max(info.required, info.rate_line);
  return info.required;
}

}  // namespace paxlor
