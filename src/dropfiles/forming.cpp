/*
 * Turns a caller record and the forming context into the lines of one drop file, each a text
 * paired with the origin of its value. FormLines picks the path: two formats have forming of their
 * own, and the rest go line by line through a Former that follows the layout. In it, Plain works
 * out the value any door would get, and Form then adjusts it where the context has DOS terms. The
 * origin is set where the value is chosen and steers later steps: Form limits only values marked
 * kNumber, and OriginText puts the origin into words.
 */
#include "dropfiles/forming.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "charset/ascii_case.h"
#include "dropfiles/bbsdev.h"
#include "dropfiles/line_forms.h"
#include "errors/numbered_error.h"

namespace paxlor {

namespace {

using Kind = LineOrigin::Kind;

constexpr std::string_view kCommonRate = "38400";
constexpr std::size_t kLongestCount = 5;  // digits of 32767
// The largest signed 16-bit number. kLongestCount has to stay its digit count, because longer
// texts are judged by length alone and never reach std::stoi.
constexpr int kCountCap = 32'767;

// Takes digits only, without leading zeros, since the length test comes first: "100000" gives
// 32767 unparsed, "40000" is parsed and lowered to 32767, and "90" stays 90. The length test also
// keeps std::stoi from throwing on a number too big for an int.
int Capped(std::string_view digits) {
  if (digits.size() > kLongestCount) return kCountCap;
  const int value = std::stoi(std::string(digits));
  return value > kCountCap ? kCountCap : value;
}

// Keeps the last two digits of a value that is not negative: 7 gives "07" and 131 gives "31".
std::string TwoDigits(int value) {
  char text[3] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10), 0};
  return text;
}

// Forms the lines of one file for one caller. The seconds line is known to it up front because it
// lowers the limit on the minutes line, wherever the two stand in the layout.
class Former {
 public:
  // `seconds_line`: the format has a line of the seconds left too.
  Former(const CallerRecord& caller, const FormingContext& context, bool seconds_line)
      : caller_(caller), context_(context), seconds_line_(seconds_line) {}

  // What a line naming the socket comes from.
  LineOrigin::Kind SocketKind() const {
    return context_.door_socket ? LineOrigin::Kind::kDoorSocket : LineOrigin::Kind::kSocket;
  }

  // The line, and for a DOS door the number held to what it takes and
  // the empty line it stops at filled.
  FormedLine Form(const LineSpec& spec, int line) const {
    FormedLine formed = Plain(spec, line);
    if (!context_.dos) return formed;
    const bool minutes = spec.form == Form::kCapped && spec.field == CallerField::kMinutes;
    const bool security = spec.form == Form::kNumber && spec.field == CallerField::kSecurity;
    // Only a number taken from the record is held to the limit; a default from the layout stays as
    // it is, and need not even be digits for std::stoi.
    if ((minutes || security) && formed.origin.kind == Kind::kNumber) {
      const int most = minutes && seconds_line_ ? kDosMinutesWithSeconds : kDosCount;
      // The security number comes uncapped from Plain and may have any length, so the size is
      // tested before std::stoi runs.
      if (formed.text.size() > kLongestCount || std::stoi(formed.text) > most) {
        formed.note = "at most " + std::to_string(most) + " for a DOS door, from " + formed.text +
                      (most == kDosMinutesWithSeconds
                           ? ": the file's seconds line holds 32760 at most, and the two agree"
                           : ": it holds the number in 16 bits");
        formed.text = std::to_string(most);
      }
    }
    // Must pass the same limit as the minutes line so that both tell the same time. With 600
    // minutes, Plain gives 36000 cut to 32767; here it becomes 546 * 60 = 32760, beside a minutes
    // line of 546. The test is on the minutes, as the capped seconds no longer tell how many there
    // were.
    if (spec.form == Form::kSeconds &&
        Capped(NumberLine(CallerField::kMinutes, "60").text) > kDosMinutesWithSeconds) {
      formed.text = std::to_string(kDosMinutesWithSeconds * 60);
      formed.note = "the seconds of at most 546 minutes, for a DOS door";
    }
    // Comes after the value is final, so it also catches a field that was present but left
    // nothing, such as the rest of a one-word name.
    if (spec.dos_fill && formed.text.empty()) {
      formed.text = "NONE";
      formed.note = "filled for a DOS door, which stops reading at an empty line";
    }
    if (spec.form == Form::kDirectory)
      formed.note = "the folder \"" + context_.host_directory + "\" as the DOS door sees it";
    return formed;
  }

 private:
  FormedLine Plain(const LineSpec& spec, int line) const {
    switch (spec.form) {
      case Form::kFixed:
        return {std::string(spec.text), {Kind::kFixed}};
      case Form::kText:
        return TextLine(spec, line, [](const std::string& value) { return value; });
      case Form::kFirstWord:
        // Without a blank, find gives npos and substr keeps the whole value. A value that starts
        // with a blank gives an empty word, which TextLine replaces with the default.
        return TextLine(spec, line,
                        [](const std::string& value) { return value.substr(0, value.find(' ')); });
      case Form::kRestWords:
        return TextLine(spec, line, [](const std::string& value) {
          // "Mary Ann Smith" gives "Ann Smith". A single word gives an empty text, and the line
          // then stays empty: only kFirstWord falls back to the default.
          const std::size_t blank = value.find(' ');
          return blank == std::string::npos ? std::string() : value.substr(blank + 1);
        });
      case Form::kNumber:
      case Form::kCapped: {
        FormedLine formed = NumberLine(spec.field, spec.text);
        // Capping changes the text but leaves the origin at kNumber, which Form needs to apply the
        // DOS limit afterwards.
        if (spec.form == Form::kCapped && formed.origin.kind == Kind::kNumber)
          formed.text = std::to_string(Capped(formed.text));
        return formed;
      }
      case Form::kSeconds: {
        const FormedLine minutes = NumberLine(CallerField::kMinutes, "60");
        // Capped twice: the minutes first, so that the product stays within an int (32767 * 60 =
        // 1966020), then the seconds. 90 minutes give 5400; 547 give 32820, written as 32767.
        return {std::to_string(std::min(Capped(minutes.text) * 60, kCountCap)), {Kind::kSeconds}};
      }
      case Form::kRate:
        if (caller_.local()) return Caller("0");
        return Rate(spec);
      case Form::kAnyRate:
        return Rate(spec);
      case Form::kBaudSetting: {
        // The wording is put around the rate afterwards, so the line keeps the origin of the rate
        // itself.
        FormedLine formed = caller_.local() ? Caller("0") : Rate(spec);
        formed.text = BaudSettingText(formed.text);
        return formed;
      }
      case Form::kKeyboardRate:
        return caller_.local() ? Caller(kKeyboardRate) : Rate(spec);
      case Form::kRateCode: {
        // A local caller is settled before any rate is looked up, so a rate left in the record
        // cannot show in the code.
        if (caller_.local()) return Caller(kLocalRateCode);
        FormedLine formed = Rate(spec);
        formed.text = std::string(paxlor::RateCode(formed.text));
        return formed;
      }
      case Form::kComPort: {
        FormedLine formed = caller_.local() ? Caller("0") : Port();
        formed.text = ComPortText(formed.text, spec.text);
        return formed;
      }
      case Form::kPort:
        return caller_.local() ? Caller("0") : Port();
      case Form::kPortAlways:
        return Port();
      case Form::kLocalWord:
        return Caller(ChoiceWord(spec.text, caller_.local()));
      case Form::kGraphics:
        return {std::string(ChoiceWord(spec.text, caller_.ansi())), {Kind::kGraphics}};
      case Form::kCommType:
        // The socket is asked for before the caller is, here and in kHandle, so the two lines
        // agree: with a socket, the type is the socket's and the handle is its number, even where
        // the record calls the caller local.
        if (context_.socket) return {std::string(CommTypeCode(false, true)), {SocketKind()}};
        return Caller(CommTypeCode(caller_.local(), false));
      case Form::kHandle:
        if (context_.socket) return {std::to_string(*context_.socket), {SocketKind()}};
        return Caller("0");
      case Form::kDate:
        return {Date(), {Kind::kClock}};
      case Form::kTime:
        return {Time(), {Kind::kClock}};
      case Form::kTimeAndDate:
        return {Time() + " " + Date(), {Kind::kClock}};
      case Form::kDateAndTime:
        return {Date() + " " + Time(), {Kind::kClock}};
      case Form::kDaySeconds: {
        const LocalTime& now = context_.now;
        return {std::to_string(now.hour * 3600 + now.minute * 60 + now.second), {Kind::kClock}};
      }
      case Form::kDirectory: {
        // A directory cut short names another one.
        const std::string& directory = context_.directory;
        // Has to come before Fitted, which would cut the text without raising. A directory of
        // exactly the limit still passes.
        if (directory.size() > spec.limit)
          Raise(64, Step::kFormDropFile,
                "line " + std::to_string(line) + " would hold the directory the file is written in, " +
                    std::to_string(directory.size()) + " bytes long, more than the " +
                    std::to_string(spec.limit) + " a reader takes: cut short, it would name another one");
        return Fitted({directory, {Kind::kDirectory}}, spec.limit, line, "the directory");
      }
    }
    return {};
  }

  // The field, else the other field the line takes.
  std::pair<const std::optional<std::string>*, CallerField> Value(CallerField field, CallerField also) const {
    // The pointer leads into the record, so nothing is copied, and the field beside it is the one
    // the value came from. When neither field is there, the line's main field is returned.
    if (field != CallerField::kNone && caller_.Has(field)) return {&caller_.Get(field), field};
    if (also != CallerField::kNone && caller_.Has(also)) return {&caller_.Get(also), also};
    return {nullptr, field};
  }

  template <typename Part>
  FormedLine TextLine(const LineSpec& spec, int line, Part part) const {
    // The part is taken before Fitted sees it, so the limit and the control byte check apply to
    // the word kept, not to the whole field. A default for an absent field skips both.
    const auto [value, field] = Value(spec.field, spec.also);
    if (value == nullptr) return {std::string(spec.text), {Kind::kAbsent, spec.field}};
    std::string text = part(**value);
    if (text.empty() && spec.form == Form::kFirstWord) text = std::string(spec.text);
    return Fitted({std::move(text), {Kind::kField, field}}, spec.limit, line, FieldName(field));
  }

  // A text with no control byte, cut to `limit` bytes.
  static FormedLine Fitted(FormedLine formed, std::size_t limit, int line, std::string_view what) {
    // The whole text is checked before the cut, so a control byte raises even where it lies past
    // the limit. Bytes from 128 up pass.
    for (char c : formed.text) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte >= 1 && byte <= 31) || byte == 127) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", byte);
        Raise(5, Step::kFormDropFile,
              "line " + std::to_string(line) + " cannot hold byte " + hex + " of the " + std::string(what) +
                  ": a reader would take it for the end of the line or a command");
      }
    }
    // The limit counts bytes: a text of 80 at a limit of 77 keeps its first 77, and cut_from holds
    // 80.
    if (formed.text.size() > limit) {
      formed.cut_from = formed.text.size();
      formed.text.resize(limit);
    }
    return formed;
  }

  // The kind tells apart a field that is missing from one that holds no number, though both get
  // the same default.
  FormedLine NumberLine(CallerField field, std::string_view otherwise) const {
    if (!caller_.Has(field)) return {std::string(otherwise), {Kind::kAbsent, field}};
    std::optional<std::string> digits = NumberDigits(*caller_.Get(field));
    if (!digits) return {std::string(otherwise), {Kind::kNoNumber, field}};
    return {std::move(*digits), {Kind::kNumber, field}};
  }

  // The caller's rate: the first of the line's fields that is a number
  // above 0 (a rate of 0 tells none), else the common rate.
  FormedLine Rate(const LineSpec& spec) const {
    // Remembers the first field that was there but gave no usable rate. With "0" in the first
    // field and "19200" in the second, the result is "19200" from the second; if both fail, the
    // common rate is explained by the first.
    std::optional<LineOrigin> passed_over;
    for (const CallerField field : {spec.field, spec.also}) {
      if (field == CallerField::kNone || !caller_.Has(field)) continue;
      const std::optional<std::string> digits = NumberDigits(*caller_.Get(field));
      if (digits && *digits != "0") return {*digits, {Kind::kNumber, field}};
      if (!passed_over) passed_over = LineOrigin{Kind::kNoNumber, field};
    }
    return {std::string(kCommonRate), passed_over.value_or(LineOrigin{Kind::kAbsent, spec.field})};
  }

  // The comm port: one digit from 1 to 9, as every reader takes it, else 1.
  FormedLine Port() const {
    const std::optional<std::string>& port = caller_.Get(CallerField::kPort);
    if (!port) return {"1", {Kind::kAbsent, CallerField::kPort}};
    // Tested as a character, so "0", "12" and "COM1" all give the default "1".
    if (port->size() != 1 || (*port)[0] < '1' || (*port)[0] > '9')
      return {"1", {Kind::kNoNumber, CallerField::kPort}};
    return {*port, {Kind::kField, CallerField::kPort}};
  }

  static FormedLine Caller(std::string_view text) { return {std::string(text), {Kind::kCaller}}; }

  std::string Date() const {
    const LocalTime& now = context_.now;
    return TwoDigits(now.month) + "/" + TwoDigits(now.day) + "/" + TwoDigits(now.year % 100);
  }
  std::string Time() const { return TwoDigits(context_.now.hour) + ":" + TwoDigits(context_.now.minute); }

  // References, so the record and the context must outlive the Former; FormLines keeps it only for
  // the length of its own call.
  const CallerRecord& caller_;
  const FormingContext& context_;
  bool seconds_line_;
};

// DOORFILE.SR: the caller summary, each text as it stands.
std::vector<FormedLine> DoorfileSrLines(const CallerRecord& caller) {
  // These texts bypass Former: no cut, no control byte check and no DOS limit applies to them.
  const CallerSummary summary = SummaryOf(caller);
  const LineOrigin baud = caller.local()                   ? LineOrigin{Kind::kCaller}
                          : caller.Has(CallerField::kBaud) ? LineOrigin{Kind::kField, CallerField::kBaud}
                                                           : LineOrigin{Kind::kAbsent, CallerField::kBaud};
  // No comm port goes to the game of a local caller (baud rate 0).
  const bool no_port = summary.baud == "0";
  // Follows the same test as the port's value below, so the origin never names the port field for
  // a written "0".
  const LineOrigin port = no_port                          ? LineOrigin{Kind::kCaller}
                          : caller.Has(CallerField::kPort) ? LineOrigin{Kind::kField, CallerField::kPort}
                                                           : LineOrigin{Kind::kAbsent, CallerField::kPort};
  return {
      {std::string(summary.name),
       {Kind::kField, caller.Has(CallerField::kAlias) ? CallerField::kAlias : CallerField::kRealName}},
      {summary.ansi ? "1" : "0", {Kind::kGraphics}},
      {"1", {Kind::kFixed}},
      {"24", {Kind::kFixed}},
      {std::string(summary.baud), baud},
      {std::string(no_port ? "0" : summary.port), port},
      {std::string(summary.minutes), {Kind::kField, CallerField::kMinutes}},
  };
}

}  // namespace

std::vector<FormedLine> FormLines(DropFormat format, const CallerRecord& caller,
                                  const FormingContext& context) {
  if (format == DropFormat::kDoorfileSr) return DoorfileSrLines(caller);
  if (format == DropFormat::kBbsdevDrp) return BbsdevLines(caller, context);
  const std::span<const LineSpec> layout = Layout(format);
  // The whole layout is searched before the first line is formed, since the minutes line needs the
  // answer.
  const bool seconds_line = std::any_of(layout.begin(), layout.end(),
                                        [](const LineSpec& spec) { return spec.form == Form::kSeconds; });
  const Former former(caller, context, seconds_line);
  std::vector<FormedLine> lines;
  lines.reserve(layout.size());
  for (std::size_t i = 0; i < layout.size(); ++i)
    lines.push_back(former.Form(layout[i], static_cast<int>(i + 1)));
  return lines;
}

std::string OriginText(const LineOrigin& origin, const CallerRecord& caller) {
  const std::string field(FieldName(origin.field));
  // A value given by an option or by the bridge came from no line of a file, so the caller's file
  // name is left off.
  auto from = [&caller](LineSource source) {
    return source.line == kOptionLine || source.line == kBridgeLine
               ? LinesText(source)
               : LinesText(source) + " of " + caller.file_name;
  };
  switch (origin.kind) {
    case Kind::kField:
      return "from " + from(caller.SourceOf(origin.field));
    case Kind::kNumber:
      return "from " + from(caller.SourceOf(origin.field)) + ", as a number";
    case Kind::kSeconds:
      // Without minutes in the record there is no source to name; the seconds then come from the
      // default of 60 minutes, 3600.
      return caller.Has(CallerField::kMinutes)
                 ? "from the minutes (" + from(caller.SourceOf(CallerField::kMinutes)) +
                       ") as seconds, at most 32767"
                 : "from the minutes as seconds, at most 32767";
    case Kind::kAbsent:
      return "default: " + caller.file_name + " has no " + field;
    case Kind::kNoNumber:
      return "default: the " + field + " (" + from(caller.SourceOf(origin.field)) + ") is no number";
    case Kind::kFixed:
      return "default: the same for every caller";
    case Kind::kCaller:
      return "from " + from(caller.comm_source) + ": the caller is " + (caller.local() ? "local" : "remote");
    case Kind::kGraphics:
      return "from " + from(caller.graphics_source) + ": the caller has " +
             (caller.ansi() ? "ANSI" : "no ANSI");
    case Kind::kSocket:
      return "from the caller's socket, which the screen is drawn on";
    case Kind::kDoorSocket:
      return "from --bridge: the door's own socket, relayed to the caller";
    case Kind::kClock:
      return "from the clock";
    case Kind::kDirectory:
      return "from the directory the file is written in";
  }
  return {};
}

}  // namespace paxlor
