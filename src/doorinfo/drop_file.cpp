/*
 * Brings six drop file formats down to the same six door information entries. A table row for each
 * format holds the name to match, the last line needed and a function that fills a Reader;
 * FillDoorLines runs that function, moves the values into the entries and returns the lines they
 * came from. The row is found by the file's name, not its content. No entry changes until the
 * format's lines are all read, so a file that ends early leaves the entries as they were.
 */
#include "doorinfo/drop_file.h"

#include <algorithm>
#include <vector>

#include "charset/ascii_case.h"
#include "errors/numbered_error.h"
#include "platform/paths.h"

namespace paxlor {

namespace {

constexpr int kSfdoorsLines = DoorLines::kLineCount;

// A value a format's reader filled, and where it came from.
struct Filled {
  std::string value;
  LineSource source;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal digits at the start of `text`; empty where there are none.
std::string_view LeadingDigits(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && IsDigit(text[n])) ++n;
  return text.substr(0, n);
}

bool IsZero(std::string_view digits) {
  return !digits.empty() && digits.find_first_not_of('0') == std::string_view::npos;
}

bool IsPositiveNumber(std::string_view text) {
  return !text.empty() && LeadingDigits(text).size() == text.size() && !IsZero(text);
}

// "The number that starts" a line: its leading digits, else the line as it
// stands.
std::string NumberOrText(std::string_view line) {
  const std::string_view digits = LeadingDigits(line);
  return std::string(digits.empty() ? line : digits);
}

// The n of "COMn" (any case, anything after the digits), else the line as
// it stands: "COM", "COMX:" and "COM:STDIO" name no port number.  With
// `bare_number`, a line that is only "n" counts as well.
std::string ComNumber(std::string_view line, bool bare_number = false) {
  std::string_view rest = line;
  if (rest.size() >= 3 && EqualIgnoringCase(rest.substr(0, 3), "COM")) {
    rest.remove_prefix(3);
  } else if (!bare_number) {
    return std::string(line);
  }
  const std::string_view digits = LeadingDigits(rest);
  return std::string(digits.empty() ? line : digits);
}

// "COM0:" gives "0" and is local; "COM:STDIO" comes back whole and is not. The length test keeps a
// bare "0", which ComNumber returns as it stands, from counting as local.
bool IsLocalCom(std::string_view line) { return line.size() > 3 && IsZero(ComNumber(line)); }

// The whole minutes of a count of seconds written as blanks, digits and a
// fraction ("    2700.00"); nothing when the line is no such number.  The
// digits are divided as text, so no count is too large.
std::optional<std::string> WholeMinutes(std::string_view line) {
  // On an empty line or one of nothing but blanks the search gives npos; the limit to the line's
  // size keeps remove_prefix in range, and the line is then refused for having no digits.
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  const std::string_view whole = LeadingDigits(line);
  std::string_view rest = line.substr(whole.size());
  if (whole.empty()) return std::nullopt;
  if (!rest.empty()) {
    if (rest.front() != '.' || LeadingDigits(rest.substr(1)).size() != rest.size() - 1) return std::nullopt;
  }
  std::string minutes;
  int remainder = 0;
  // Long division by 60: "2700" gives the values 2, 27, 270 and 300, so the digits 4 (remainder
  // 30) and 5, "45". A remainder is at most 59 and a value at most 599, so each quotient is a
  // single digit. Leading zeros are left out, and a count under 60 writes no digit at all.
  for (char digit : whole) {
    const int value = remainder * 10 + (digit - '0');
    if (!minutes.empty() || value >= 60) minutes += static_cast<char>('0' + value / 60);
    remainder = value % 60;
  }
  return minutes.empty() ? "0" : minutes;
}

std::string_view CallinfoBaud(std::string_view code) {
  if (code == "1") return "300";
  if (code == "2") return "1200";
  if (code == "0") return "2400";
  if (code == "3") return "9600";
  if (code == "4") return "19200";
  if (code == "6") return "38400";
  return {};
}

// What a format's function works on: it reads through Line and writes through Set and its
// shorthands. Where the baud rate or the port depends on local, Local has to be called first. The
// lines are only borrowed and must outlive the Reader.
struct Reader {
  std::span<const std::string> lines;
  std::array<Filled, kDoorFieldCount> fields{};
  bool local = false;
  LineSource local_source;

  // Lines count from 1 and nothing checks n, so the caller must supply the lines as far as
  // LastLineRead tells.
  const std::string& Line(int n) const { return lines[static_cast<std::size_t>(n - 1)]; }
  void Set(DoorField field, std::string value, LineSource source) {
    fields[static_cast<std::size_t>(field)] = {std::move(value), source};
  }
  void Take(DoorField field, int line) { Set(field, Line(line), {line}); }
  void Flag(DoorField field, bool on, int line) { Set(field, on ? "TRUE" : "FALSE", {line}); }
  void Local(bool is_local, LineSource source) {
    local = is_local;
    local_source = source;
  }
};

// Each line goes to the entry of its own number, so the whole copy that FillDoorLines makes first
// is overwritten with the same text.
void ReadSfdoorsDat(Reader& r) {
  r.Take(DoorField::kName, 2);
  r.Take(DoorField::kBaud, 5);
  r.Take(DoorField::kPort, 6);
  r.Take(DoorField::kMinutes, 7);
  r.Take(DoorField::kAnsi, 10);
  r.Take(DoorField::kSecurity, 11);
  r.Local(r.Line(5) == "0", {5});
}

void ReadDoorSys(Reader& r) {
  r.Local(IsLocalCom(r.Line(1)), {1});
  r.Take(DoorField::kName, 10);
  r.Set(DoorField::kBaud, r.local ? "0" : r.Line(2), {r.local ? 1 : 2});
  r.Set(DoorField::kPort, ComNumber(r.Line(1)), {1});
  r.Take(DoorField::kMinutes, 19);
  r.Flag(DoorField::kAnsi, EqualIgnoringCase(r.Line(20), "GR") || EqualIgnoringCase(r.Line(20), "RIP"), 20);
  r.Take(DoorField::kSecurity, 15);
}

void ReadDoor32Sys(Reader& r) {
  r.Local(r.Line(1) == "0", {1});
  if (r.local) {
    r.Set(DoorField::kBaud, "0", {1});
  } else {
    r.Set(DoorField::kBaud, IsPositiveNumber(r.Line(3)) ? r.Line(3) : "38400", {3});
  }
  r.Take(DoorField::kName, 7);
  r.Set(DoorField::kPort, r.local ? "0" : "1", {1});
  r.Take(DoorField::kMinutes, 9);
  const std::string& emulation = r.Line(10);
  r.Flag(DoorField::kAnsi, emulation == "1" || emulation == "2" || emulation == "3" || emulation == "4", 10);
  r.Take(DoorField::kSecurity, 8);
}

void ReadDorinfoDef(Reader& r) {
  const bool com0 = IsLocalCom(r.Line(4));
  r.Local(com0 || IsZero(LeadingDigits(r.Line(5))), {com0 ? 4 : 5});
  const std::string& last_name = r.Line(8);
  r.Set(DoorField::kName, last_name.empty() ? r.Line(7) : r.Line(7) + " " + last_name, {7, 8});
  r.Set(DoorField::kBaud, r.local ? "0" : NumberOrText(r.Line(5)), {r.local ? r.local_source.line : 5});
  r.Set(DoorField::kPort, ComNumber(r.Line(4)), {4});
  r.Take(DoorField::kMinutes, 12);
  r.Flag(DoorField::kAnsi, r.Line(10) != "0", 10);
  r.Take(DoorField::kSecurity, 11);
}

void ReadChainTxt(Reader& r) {
  const bool keyboard = r.Line(20) == "KB";
  r.Local(r.Line(15) == "0" || keyboard, {keyboard ? 20 : 15});
  r.Take(DoorField::kName, 2);
  r.Set(DoorField::kBaud, r.local ? "0" : r.Line(20), {r.local ? r.local_source.line : 20});
  r.Take(DoorField::kPort, 21);
  r.Set(DoorField::kMinutes, WholeMinutes(r.Line(16)).value_or(r.Line(16)), {16});
  r.Flag(DoorField::kAnsi, r.Line(14) == "1", 14);
  r.Take(DoorField::kSecurity, 11);
}

void ReadCallinfoBbs(Reader& r) {
  const bool code5 = r.Line(2) == "5";
  r.Local(code5 || r.Line(28) == "LOCAL", {code5 ? 2 : 28});
  r.Take(DoorField::kName, 1);
  if (r.local) {
    r.Set(DoorField::kBaud, "0", r.local_source);
  } else if (r.Line(2) == "7") {
    r.Set(DoorField::kBaud, NumberOrText(r.Line(31)), {2, 31});
  } else {
    const std::string_view baud = CallinfoBaud(r.Line(2));
    r.Set(DoorField::kBaud, baud.empty() ? r.Line(2) : std::string(baud), {2});
  }
  r.Set(DoorField::kPort, ComNumber(r.Line(29), true), {29});
  r.Take(DoorField::kMinutes, 5);
  r.Flag(DoorField::kAnsi, r.Line(6) == "COLOR", 6);
  r.Take(DoorField::kSecurity, 4);
}

struct FormatInfo {
  DropFormat format;
  std::string_view name;          // the file's name, n standing for the node of DORINFOn.DEF
  std::string_view reading_name;  // the screen's name, '?' standing for n
  int last_line;
  void (*read)(Reader&);
};

// The rows stand in the order of DropFormat, since InfoOf indexes by it. The names are in capitals
// because NameMatches folds only the name it is given; a small 'n' marks the node's place, while
// the capital N in DORINFO is an ordinary letter.
constexpr std::array<FormatInfo, 6> kFormats{{
    {DropFormat::kSfdoorsDat, "SFDOORS.DAT", "Sfdoors.Dat", kSfdoorsLines, ReadSfdoorsDat},
    {DropFormat::kDoorSys, "DOOR.SYS", "Door.Sys", 20, ReadDoorSys},
    {DropFormat::kDoor32Sys, "DOOR32.SYS", "Door32.Sys", 10, ReadDoor32Sys},
    {DropFormat::kDorinfoDef, "DORINFOn.DEF", "Dorinfo?.Def", 12, ReadDorinfoDef},
    {DropFormat::kChainTxt, "CHAIN.TXT", "Chain.Txt", 21, ReadChainTxt},
    {DropFormat::kCallinfoBbs, "CALLINFO.BBS", "Callinfo.Bbs", 29, ReadCallinfoBbs},
}};
constexpr int kCallinfoWithRate = 31;

const FormatInfo& InfoOf(DropFormat format) { return kFormats[static_cast<std::size_t>(format)]; }

bool IsDorinfoNumber(char c) { return IsDigit(c) || (AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'Z'); }

bool NameMatches(std::string_view pattern, std::string_view name) {
  if (pattern.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool ok = pattern[i] == 'n' ? IsDorinfoNumber(name[i]) : AsciiUpper(name[i]) == pattern[i];
    if (!ok) return false;
  }
  return true;
}

std::string ReadingName(const FormatInfo& info, std::string_view file_name) {
  std::string name(info.reading_name);
  const std::size_t n = name.find('?');
  // The '?' and the node letter share index 7, so "dorinfoa.def" gives "DorinfoA.Def"; file_name
  // must already have matched the format's name.
  if (n != std::string::npos) name[n] = AsciiUpper(file_name[n]);
  return name;
}

DropFileReading Reading(DropFormat format, const Reader& r) {
  DropFileReading reading;
  reading.format = format;
  for (std::size_t i = 0; i < kDoorFieldCount; ++i) reading.sources[i] = r.fields[i].source;
  reading.local = r.local;
  reading.local_source = r.local_source;
  reading.reading_name = std::string(InfoOf(format).reading_name);
  return reading;
}

}  // namespace

int EntryOf(DoorField field) {
  constexpr std::array<int, kDoorFieldCount> kEntries{2, 5, 6, 7, 10, 11};
  return kEntries[static_cast<std::size_t>(field)];
}

std::string_view FormatName(DropFormat format) { return InfoOf(format).name; }

std::optional<DropFormat> FormatOfName(std::string_view file_name) {
  for (const FormatInfo& info : kFormats)
    if (NameMatches(info.name, file_name)) return info.format;
  return std::nullopt;
}

namespace {

// The edits that turn `name` into a name of `pattern`'s form, where 'n'
// stands for any node letter; counted up to 2.
int EditsToPattern(std::string_view name, std::string_view pattern) {
  // Two rows of an edit distance table: previous[j] is the cost of turning the letters of name
  // taken so far into the first j of pattern. "DORINFO.DEF" comes to 1, for the node letter it
  // lacks.
  std::vector<int> previous(pattern.size() + 1);
  std::vector<int> current(pattern.size() + 1);
  for (std::size_t j = 0; j <= pattern.size(); ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= name.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= pattern.size(); ++j) {
      const char c = name[i - 1];
      const bool same = pattern[j - 1] == 'n' ? IsDorinfoNumber(c) : AsciiUpper(c) == pattern[j - 1];
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
    }
    std::swap(previous, current);
  }
  // The swap leaves the last finished row in previous; for an empty name that is still the
  // starting row, and the result is the pattern's length.
  return previous[pattern.size()];
}

std::string_view Stem(std::string_view name) { return name.substr(0, name.find('.')); }

}  // namespace

std::optional<DropFormat> NearestFormat(std::string_view file_name) {
  for (const FormatInfo& info : kFormats) {
    const std::string_view stem = Stem(file_name);
    // The first row that fits wins: "DOOR3.SYS" is one edit from both DOOR.SYS and DOOR32.SYS, and
    // gives the former.
    if ((!stem.empty() && NameMatches(Stem(info.name), stem)) || EditsToPattern(file_name, info.name) <= 1)
      return info.format;
  }
  return std::nullopt;
}

int LastLineRead(DropFormat format, std::span<const std::string> lines) {
  if (format == DropFormat::kCallinfoBbs && lines.size() >= 2 && lines[1] == "7") return kCallinfoWithRate;
  return InfoOf(format).last_line;
}

DropFileReading FillDoorLines(DropFormat format, std::span<const std::string> lines, DoorLines& door_lines) {
  if (format == DropFormat::kSfdoorsDat) {
    // The home form's file is stored whole, as ReadDoorLines stores it.
    for (int n = 1; n <= kSfdoorsLines; ++n) door_lines.entry(n) = lines[static_cast<std::size_t>(n - 1)];
  }
  Reader reader;
  reader.lines = lines;
  InfoOf(format).read(reader);
  // For a format other than SFDOORS.DAT the remaining entries keep what they held. Only the values
  // are moved out of the reader; the sources and the local flag stay for Reading.
  for (std::size_t i = 0; i < kDoorFieldCount; ++i)
    door_lines.entry(EntryOf(static_cast<DoorField>(i))) = std::move(reader.fields[i].value);
  return Reading(format, reader);
}

DropFileReading ReadOpenDropFile(DropFormat format, FileTable& files, DoorLines& door_lines) {
  std::vector<std::string> lines;
  lines.reserve(kCallinfoWithRate + 1);
  LineEnds ends;
  while (static_cast<int>(lines.size()) < LastLineRead(format, lines))
    lines.push_back(ReadTextLine(files, kDoorInfoFile, &ends));
  DropFileReading reading = FillDoorLines(format, lines, door_lines);
  reading.lines_read = static_cast<int>(lines.size());
  reading.ends = ends;
  return reading;
}

TailTarget ReadTail(std::string_view command_text) {
  const std::string_view last = LastComponent(command_text);
  // The name decides before the disk is looked at, so a missing DOOR.SYS is still taken as a drop
  // file and not as a home path.
  if (!last.empty() && FormatOfName(last)) return {true, std::string(command_text)};
  if (const std::optional<FoundPath> found = FindPathAndKind(command_text)) {
    switch (found->kind) {
      case PathKind::kRegular:
        // "door.sys/" takes a file for a directory, as a home path whose
        // directory is missing does.
        if (LastComponent(command_text).empty()) Raise(76, Step::kResolvePath);
        // A file the program has no reader for: its bytes mean nothing
        // here, so it is never opened.
        Raise(64, Step::kDropFileName);
      case PathKind::kDirectory:
        return {false, found->path};
      default:
        break;
    }
  }
  return {false, std::string(command_text)};
}

DropFileReading ReadDropFile(std::string_view path, FileTable& files, DoorLines& door_lines) {
  CheckFileName(path);
  const std::string found = ResolveExisting(path);
  // Judged by the spelling found on the disk, and before Open, so that a file of any other name is
  // not opened.
  const std::optional<DropFormat> format = FormatOfName(LastComponent(found));
  if (!format) Raise(64, Step::kDropFileName);
  files.Open(kDoorInfoFile, found, OpenPurpose::kReading, kDoorInfoSteps);
  DropFileReading reading = ReadOpenDropFile(*format, files, door_lines);
  files.Close(kDoorInfoFile);
  reading.named = true;
  reading.path = found;
  reading.reading_name = ReadingName(InfoOf(*format), LastComponent(found));
  return reading;
}

DropFileReading HomeReading(const DoorLines& door_lines, std::string path, const LineEnds& ends) {
  DropFileReading reading;
  reading.path = std::move(path);
  reading.lines_read = DoorLines::kLineCount;
  reading.ends = ends;
  reading.reading_name = std::string(InfoOf(DropFormat::kSfdoorsDat).reading_name);
  // Line n of SFDOORS.DAT is entry n, so the entry's number serves as the line's. Nothing is read
  // here: door_lines has to be filled already.
  for (std::size_t i = 0; i < kDoorFieldCount; ++i) reading.sources[i] = {EntryOf(static_cast<DoorField>(i))};
  reading.local = door_lines.entry(5) == "0";
  reading.local_source = {5};
  return reading;
}

}  // namespace paxlor
