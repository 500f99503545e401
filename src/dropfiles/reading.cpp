#include "dropfiles/reading.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "charset/ascii_case.h"
#include "dropfiles/bbsdev.h"
#include "dropfiles/line_forms.h"
#include "errors/numbered_error.h"
#include "platform/paths.h"

namespace paxlor {

namespace {

bool IsPositiveNumber(std::string_view text) {
  return !text.empty() && LeadingDigits(text).size() == text.size() && !IsZero(text);
}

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

// Reads a format's lines into the record by its layout: every field on a
// line of its own, a name split over two lines joined again, each encoded
// line read back by its form (line_forms.h).  The first line that holds a
// field gives it.  Whether the caller is local: the comm type where the
// format has one; else local where any line that tells says so (the
// source is the first with a mark only a local caller gets, else the first
// that says so), remote otherwise (the last line that tells).
void ReadByLayout(std::span<const LineSpec> layout, std::span<const std::string> lines,
                  CallerRecord& caller) {
  const std::size_t count = std::min(layout.size(), lines.size());
  auto set = [&caller](CallerField field, std::string value, LineSource source) {
    if (field != CallerField::kNone && !caller.Has(field)) caller.Set(field, std::move(value), source);
  };
  std::optional<CommType> comm_type;
  int comm_type_line = 0;
  int first_local = 0;
  int first_marked_local = 0;  // by a mark only a local caller gets: KB, COM0, rate code 5
  int last_telling = 0;
  auto tells = [&](bool local, int line) {
    const LineSpec& spec = layout[static_cast<std::size_t>(line - 1)];
    if (!spec.tells_comm) return;
    const bool mark =
        spec.form == Form::kKeyboardRate || spec.form == Form::kComPort || spec.form == Form::kRateCode;
    if (local && first_local == 0) first_local = line;
    if (local && mark && first_marked_local == 0) first_marked_local = line;
    last_telling = line;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const LineSpec& spec = layout[i];
    const std::string& text = lines[i];
    const int line = static_cast<int>(i + 1);
    if (!spec.read) continue;
    switch (spec.form) {
      case Form::kText:
      case Form::kNumber:
      case Form::kCapped:
      case Form::kSeconds:
      case Form::kAnyRate:
      case Form::kPort:
      case Form::kPortAlways:
      case Form::kHandle:
        set(spec.field, text, {line});
        break;
      case Form::kRate:
        set(spec.field, text, {line});
        // The caller's own rate is 0 for a local caller.
        if (spec.field == CallerField::kBaud) tells(text == "0", line);
        break;
      case Form::kFirstWord:
        if (i + 1 < count && layout[i + 1].form == Form::kRestWords && layout[i + 1].field == spec.field) {
          const std::string& rest = lines[i + 1];
          std::string name = text;
          if (!rest.empty()) name.append(" ").append(rest);
          set(spec.field, std::move(name), {line, line + 1});
        }
        break;
      case Form::kComPort: {
        ComPortRead read = ReadComPort(text);
        set(spec.field, std::move(read.port), {line});
        tells(read.local, line);
        break;
      }
      case Form::kBaudSetting: {
        BaudSettingRead read = ReadBaudSetting(text);
        set(spec.field, std::move(read.rate), {line});
        tells(read.local, line);
        break;
      }
      case Form::kKeyboardRate:
        if (text == kKeyboardRate)
          tells(true, line);
        else
          set(spec.field, text, {line});
        break;
      case Form::kRateCode: {
        if (text == kLocalRateCode) {
          tells(true, line);
        } else if (text == kOtherRateCode) {
          // The rate stands on the format's rate line, when the file has it.
          const int rate_line = FirstLineOf(layout, Form::kRate);
          if (rate_line > 0 && static_cast<std::size_t>(rate_line) <= lines.size())
            set(spec.field, NumberOrText(lines[static_cast<std::size_t>(rate_line - 1)]), {line, rate_line});
        } else {
          const std::optional<std::string_view> rate = RateOfCode(text);
          set(spec.field, rate ? std::string(*rate) : text, {line});
        }
        break;
      }
      case Form::kLocalWord:
        tells(text == ChoiceWord(spec.text, true), line);
        break;
      case Form::kCommType:
        comm_type = ReadCommTypeCode(text);
        comm_type_line = line;
        break;
      case Form::kGraphics:
        if (caller.graphics_source.line == 0) {
          const std::optional<bool> ansi = ReadChoiceWord(spec.text, text);
          caller.graphics = ansi ? std::optional(*ansi ? Graphics::kAnsi : Graphics::kAscii) : std::nullopt;
          caller.graphics_source = {line};
        }
        break;
      default:
        break;  // a line of fixed text, or of the clock
    }
  }
  if (comm_type) {
    caller.comm = *comm_type;
    caller.comm_source = {comm_type_line};
  } else if (first_local != 0) {
    caller.comm = CommType::kLocal;
    caller.comm_source = {first_marked_local != 0 ? first_marked_local : first_local};
  } else if (last_telling != 0) {
    caller.comm = CommType::kRemote;
    caller.comm_source = {last_telling};
  }
  // A format that carries only the seconds left (CHAIN.TXT) gives the
  // minutes from them.
  const bool has_minutes_line = std::any_of(layout.begin(), layout.end(), [](const LineSpec& spec) {
    return spec.read && spec.field == CallerField::kMinutes;
  });
  if (!has_minutes_line && caller.Has(CallerField::kSeconds)) {
    const std::string& seconds = *caller.Get(CallerField::kSeconds);
    caller.Set(CallerField::kMinutes, WholeMinutes(seconds).value_or(seconds),
               caller.SourceOf(CallerField::kSeconds));
  }
}

// The quirks of each format's writers, read after the layout, each found
// by the form of its line.
struct Quirks {
  std::span<const LineSpec> layout;
  std::span<const std::string> lines;
  CallerRecord& caller;

  // The line of `form`, and its number; empty where the file stops before.
  std::pair<std::string_view, int> Line(Form form) const {
    const int n = FirstLineOf(layout, form);
    if (n == 0 || static_cast<std::size_t>(n) > lines.size()) return {{}, n};
    return {lines[static_cast<std::size_t>(n - 1)], n};
  }
  void Look(std::optional<Graphics> graphics) { caller.graphics = graphics; }
};

// DOOR.SYS's writers spell the graphics in either case, and add RIP and
// 7E (seven bits, no ANSI).
void ReadDoorSys(Quirks& q) {
  const std::string_view look = q.Line(Form::kGraphics).first;
  q.Look(EqualIgnoringCase(look, "GR")                                    ? std::optional(Graphics::kAnsi)
         : EqualIgnoringCase(look, "RIP")                                 ? std::optional(Graphics::kRip)
         : EqualIgnoringCase(look, "NG") || EqualIgnoringCase(look, "7E") ? std::optional(Graphics::kAscii)
                                                                          : std::nullopt);
}

// DOOR32.SYS: a rate of 0 or none tells nothing of a remote caller; the
// emulations 0 to 4 are ASCII, ANSI, AVATAR, RIP and MAX graphics.
void ReadDoor32Sys(Quirks& q) {
  const std::optional<std::string>& rate = q.caller.Get(CallerField::kBaud);
  if (!rate || !IsPositiveNumber(*rate)) q.caller.Clear(CallerField::kBaud);
  constexpr std::array kLooks{Graphics::kAscii, Graphics::kAnsi, Graphics::kAvatar, Graphics::kRip,
                              Graphics::kAnsi};
  const std::string_view look = q.Line(Form::kGraphics).first;
  const bool known = look.size() == 1 && look[0] >= '0' && look[0] <= '4';
  q.Look(known ? std::optional(kLooks[static_cast<std::size_t>(look[0] - '0')]) : std::nullopt);
}

// CALLINFO.BBS's writers give the port as a bare number too.
void ReadCallinfoBbs(Quirks& q) {
  const auto [port, n] = q.Line(Form::kComPort);
  const std::string_view digits = LeadingDigits(port);
  if (n > 0 && !digits.empty() && q.caller.SourceOf(CallerField::kPort).line == n)
    q.caller.Set(CallerField::kPort, std::string(digits), {n});
}

// DORINFOn.DEF: any graphics but 0 is ANSI; the node is the n of its
// name, 1 to 9, then A for node 10 on.
void ReadDorinfoDef(Quirks& q, std::string_view file_name) {
  if (q.Line(Form::kGraphics).first != "0") q.Look(Graphics::kAnsi);
  const char n = file_name.size() > 7 ? AsciiUpper(file_name[7]) : '0';
  if (n >= '1' && n <= '9') q.caller.Set(CallerField::kNode, std::string(1, n), {kFileNameLine});
  if (n >= 'A' && n <= 'Z') q.caller.Set(CallerField::kNode, std::to_string(10 + (n - 'A')), {kFileNameLine});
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
  const std::span<const LineSpec> layout = Layout(format);
  ReadByLayout(layout, lines, caller);
  Quirks quirks{layout, lines, caller};
  if (format == DropFormat::kDoorSys) ReadDoorSys(quirks);
  if (format == DropFormat::kDoor32Sys) ReadDoor32Sys(quirks);
  if (format == DropFormat::kDorinfoDef) ReadDorinfoDef(quirks, file_name);
  if (format == DropFormat::kCallinfoBbs) ReadCallinfoBbs(quirks);
  // A rate of exactly 0 is a local caller, whatever else the file says.
  if (!caller.local() && caller.Get(CallerField::kBaud) == "0") {
    caller.comm = CommType::kLocal;
    caller.comm_source = {caller.SourceOf(CallerField::kBaud).line};
  }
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
