#include "dropfiles/reading.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "charset/ascii_case.h"
#include "dropfiles/bbsdev.h"
#include "errors/numbered_error.h"
#include "platform/paths.h"

namespace paxlor {

namespace {

// The decimal digits at the start of `text`; empty where there are none.
std::string_view LeadingDigits(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && IsAsciiDigit(text[n])) ++n;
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

bool IsLocalCom(std::string_view line) { return line.size() > 3 && IsZero(ComNumber(line)); }

// The whole minutes of a count of seconds written as blanks, digits and a
// fraction ("    2700.00"); nothing when the line is no such number.  The
// digits are divided as text, so no count is too large.
std::optional<std::string> WholeMinutes(std::string_view line) {
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  const std::string_view whole = LeadingDigits(line);
  std::string_view rest = line.substr(whole.size());
  if (whole.empty()) return std::nullopt;
  if (!rest.empty()) {
    if (rest.front() != '.' || LeadingDigits(rest.substr(1)).size() != rest.size() - 1) return std::nullopt;
  }
  std::string minutes;
  int remainder = 0;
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

// Reads a format's lines into the record by its layout: every field on a
// line of its own, a name split over two lines joined again.  The first
// line that holds a field gives it.
void ReadByLayout(std::span<const LineSpec> layout, std::span<const std::string> lines,
                  CallerRecord& caller) {
  const std::size_t count = std::min(layout.size(), lines.size());
  for (std::size_t i = 0; i < count; ++i) {
    const LineSpec& spec = layout[i];
    if (!spec.read || spec.field == CallerField::kNone || caller.Has(spec.field)) continue;
    const int line = static_cast<int>(i + 1);
    switch (spec.form) {
      case Form::kText:
      case Form::kNumber:
      case Form::kCapped:
      case Form::kSeconds:
      case Form::kRate:
      case Form::kAnyRate:
      case Form::kPort:
      case Form::kPortAlways:
      case Form::kHandle:
        caller.Set(spec.field, lines[i], {line});
        break;
      case Form::kFirstWord:
        if (i + 1 < count && layout[i + 1].form == Form::kRestWords && layout[i + 1].field == spec.field) {
          const std::string& rest = lines[i + 1];
          caller.Set(spec.field, rest.empty() ? lines[i] : lines[i] + " " + rest, {line, line + 1});
        }
        break;
      default:
        break;  // a form whose reading is the format's own
    }
  }
}

// The quirks of each format's writers, read after the layout.
struct Quirks {
  std::span<const std::string> lines;
  CallerRecord& caller;

  const std::string& Line(int n) const { return lines[static_cast<std::size_t>(n - 1)]; }
  bool HasLine(int n) const { return static_cast<std::size_t>(n) <= lines.size(); }
  void Comm(CommType comm, int line) {
    caller.comm = comm;
    caller.comm_source = {line};
  }
  void Local(bool local, int line) { Comm(local ? CommType::kLocal : CommType::kRemote, line); }
  void Look(std::optional<Graphics> graphics, int line) {
    caller.graphics = graphics;
    caller.graphics_source = {line};
  }
  void Set(CallerField field, std::string value, LineSource source) {
    caller.Set(field, std::move(value), source);
  }
};

void ReadSfdoorsDat(Quirks& q) {
  q.Local(q.Line(5) == "0", 5);
  q.Look(q.Line(10) == "TRUE"    ? std::optional(Graphics::kAnsi)
         : q.Line(10) == "FALSE" ? std::optional(Graphics::kAscii)
                                 : std::nullopt,
         10);
}

void ReadDoorSys(Quirks& q) {
  q.Local(IsLocalCom(q.Line(1)), 1);
  q.Set(CallerField::kPort, ComNumber(q.Line(1)), {1});
  const std::string& look = q.Line(20);
  q.Look(EqualIgnoringCase(look, "GR")                                    ? std::optional(Graphics::kAnsi)
         : EqualIgnoringCase(look, "RIP")                                 ? std::optional(Graphics::kRip)
         : EqualIgnoringCase(look, "NG") || EqualIgnoringCase(look, "7E") ? std::optional(Graphics::kAscii)
                                                                          : std::nullopt,
         20);
}

void ReadDoor32Sys(Quirks& q) {
  const std::string& comm = q.Line(1);
  q.Comm(comm == "0"   ? CommType::kLocal
         : comm == "1" ? CommType::kSerial
         : comm == "2" ? CommType::kSocket
                       : CommType::kRemote,
         1);
  // A rate of 0 or none tells nothing of a remote caller.
  if (!IsPositiveNumber(q.Line(3))) q.caller.Clear(CallerField::kBaud);
  constexpr std::array kLooks{Graphics::kAscii, Graphics::kAnsi, Graphics::kAvatar, Graphics::kRip,
                              Graphics::kAnsi};
  const std::string& look = q.Line(10);
  const bool known = look.size() == 1 && look[0] >= '0' && look[0] <= '4';
  q.Look(known ? std::optional(kLooks[static_cast<std::size_t>(look[0] - '0')]) : std::nullopt, 10);
}

void ReadDorinfoDef(Quirks& q, std::string_view file_name) {
  const bool com0 = IsLocalCom(q.Line(4));
  q.Local(com0 || IsZero(LeadingDigits(q.Line(5))), com0 ? 4 : 5);
  q.Set(CallerField::kBaud, NumberOrText(q.Line(5)), {5});
  q.Set(CallerField::kPort, ComNumber(q.Line(4)), {4});
  q.Look(q.Line(10) == "0" ? Graphics::kAscii : Graphics::kAnsi, 10);
  // The n of DORINFOn.DEF: nodes 1 to 9, then A for node 10 on.
  const char n = file_name.size() > 7 ? AsciiUpper(file_name[7]) : '0';
  if (n >= '1' && n <= '9') q.Set(CallerField::kNode, std::string(1, n), {kFileNameLine});
  if (n >= 'A' && n <= 'Z') q.Set(CallerField::kNode, std::to_string(10 + (n - 'A')), {kFileNameLine});
}

void ReadChainTxt(Quirks& q) {
  const bool keyboard = q.Line(20) == "KB";
  q.Local(q.Line(15) == "0" || keyboard, keyboard ? 20 : 15);
  if (!keyboard) q.Set(CallerField::kBaud, q.Line(20), {20});
  q.Set(CallerField::kMinutes, WholeMinutes(q.Line(16)).value_or(q.Line(16)), {16});
  q.Look(q.Line(14) == "1"   ? std::optional(Graphics::kAnsi)
         : q.Line(14) == "0" ? std::optional(Graphics::kAscii)
                             : std::nullopt,
         14);
}

void ReadCallinfoBbs(Quirks& q) {
  const std::string& code = q.Line(2);
  q.Local(code == "5" || q.Line(28) == "LOCAL", code == "5" ? 2 : 28);
  if (code == "7") {
    if (q.HasLine(31)) q.Set(CallerField::kBaud, NumberOrText(q.Line(31)), {2, 31});
  } else if (code != "5") {
    const std::string_view baud = CallinfoBaud(code);
    q.Set(CallerField::kBaud, baud.empty() ? code : std::string(baud), {2});
  }
  q.Set(CallerField::kPort, ComNumber(q.Line(29), true), {29});
  q.Look(q.Line(6) == "COLOR"  ? std::optional(Graphics::kAnsi)
         : q.Line(6) == "MONO" ? std::optional(Graphics::kAscii)
                               : std::nullopt,
         6);
}

// Fills `caller`, a record of its own, in place.
void FillCaller(DropFormat format, std::span<const std::string> lines, std::string_view file_name,
                std::int64_t now, CallerRecord& caller) {
  caller.file_name = std::string(file_name);
  if (format == DropFormat::kBbsdevDrp) {
    std::string bytes;
    for (const std::string& line : lines) bytes.append(line).append("\r\n");
    ReadBbsdev(bytes, now, caller);
    return;
  }
  ReadByLayout(Layout(format), lines, caller);
  Quirks quirks{lines, caller};
  switch (format) {
    case DropFormat::kSfdoorsDat:
      ReadSfdoorsDat(quirks);
      break;
    case DropFormat::kDoorSys:
      ReadDoorSys(quirks);
      break;
    case DropFormat::kDoor32Sys:
      ReadDoor32Sys(quirks);
      break;
    case DropFormat::kDorinfoDef:
      ReadDorinfoDef(quirks, file_name);
      break;
    case DropFormat::kChainTxt:
      ReadChainTxt(quirks);
      break;
    case DropFormat::kCallinfoBbs:
      ReadCallinfoBbs(quirks);
      break;
    case DropFormat::kBbsdevDrp:  // read above
    case DropFormat::kDoorfileSr:
      break;
  }
  // A rate of exactly 0 is a local caller, whatever else the file says.
  if (!caller.local() && caller.Get(CallerField::kBaud) == "0")
    quirks.Comm(CommType::kLocal, caller.SourceOf(CallerField::kBaud).line);
}

// A BBSDEV.DRP is checked byte by byte, so it is read whole, as it
// stands: at most one byte past its limit.
DropFileReading ReadOpenBbsdev(FileTable& files, std::string_view file_name, std::int64_t now) {
  std::string bytes;
  for (std::string_view ahead;
       bytes.size() <= kBbsdevMaxBytes && !(ahead = files.Ahead(kDoorInfoFile)).empty();) {
    const std::size_t take = std::min(ahead.size(), kBbsdevMaxBytes + 1 - bytes.size());
    bytes.append(ahead.substr(0, take));
    files.Take(kDoorInfoFile, take);
  }
  DropFileReading reading;
  reading.format = DropFormat::kBbsdevDrp;
  reading.caller.file_name = std::string(file_name);
  ReadBbsdev(bytes, now, reading.caller);
  for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
    ++reading.lines_read;
    ++(at > 0 && bytes[at - 1] == '\r' ? reading.ends.crlf : reading.ends.lf);
  }
  reading.screen_name = ScreenName(DropFormat::kBbsdevDrp, file_name);
  return reading;
}

}  // namespace

CallerRecord ReadCaller(DropFormat format, std::span<const std::string> lines, std::string_view file_name,
                        std::int64_t now) {
  CallerRecord caller;
  FillCaller(format, lines, file_name, now, caller);
  return caller;
}

DropFileReading ReadOpenDropFile(DropFormat format, FileTable& files, std::string_view file_name,
                                 const ReadingPlan& plan) {
  if (format == DropFormat::kBbsdevDrp) return ReadOpenBbsdev(files, file_name, plan.now);
  std::vector<std::string> lines;
  const std::size_t layout_lines = Layout(format).size();
  lines.reserve(layout_lines);
  LineEnds ends;
  while (static_cast<int>(lines.size()) < RequiredLines(format, lines))
    lines.push_back(ReadTextLine(files, kDoorInfoFile, &ends));
  // The later lines where the file has them: the file ends, or a line too
  // long for any reader ends the reading.
  while (plan.reach == Reach::kWhole && lines.size() < layout_lines) {
    std::optional<std::string> line = ReadLineIfAny(files, kDoorInfoFile, &ends);
    if (!line) break;
    lines.push_back(std::move(*line));
  }
  DropFileReading reading;
  reading.format = format;
  FillCaller(format, lines, file_name, plan.now, reading.caller);
  reading.lines_read = static_cast<int>(lines.size());
  reading.ends = ends;
  reading.screen_name = ScreenName(format, file_name);
  return reading;
}

TailTarget ReadTail(std::string_view command_text) {
  const std::string_view last = LastComponent(command_text);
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

DropFileReading ReadDropFile(std::string_view path, FileTable& files, const ReadingPlan& plan) {
  CheckFileName(path);
  const std::string found = ResolveExisting(path);
  const std::string_view file_name = LastComponent(found);
  const std::optional<DropFormat> format = FormatOfName(file_name);
  if (!format) Raise(64, Step::kDropFileName);
  files.Open(kDoorInfoFile, found, OpenPurpose::kReading, kDoorInfoSteps);
  DropFileReading reading = ReadOpenDropFile(*format, files, file_name, plan);
  files.Close(kDoorInfoFile);
  reading.named = true;
  reading.path = found;
  return reading;
}

DropFileReading ReadHomeDoorLines(std::string_view home_path, FileTable& files) {
  DoorLines door_lines;
  DropFileReading reading;
  reading.path = ReadDoorLines(home_path, files, door_lines, &reading.ends);
  FillCaller(DropFormat::kSfdoorsDat, door_lines.lines(), LastComponent(reading.path), 0, reading.caller);
  reading.lines_read = DoorLines::kLineCount;
  reading.screen_name = ScreenName(DropFormat::kSfdoorsDat, "SFDOORS.DAT");
  return reading;
}

}  // namespace paxlor
