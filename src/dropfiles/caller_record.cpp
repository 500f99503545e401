/*
 * Puts the record's fields, line sources and comm types into words, and picks out the few texts
 * the screen and DOORFILE.SR show. Nothing here changes the record, and the summary's views point
 * into it or at literals, so it must stay alive and unaltered while a summary is in use.
 */
#include "dropfiles/caller_record.h"

#include <array>

#include "charset/ascii_case.h"

namespace paxlor {

std::string_view FieldName(CallerField field) {
  // Indexed by the enum's value, so the order must follow CallerField; the assertion below checks
  // the number of names alone. kNone is tested first because its value, 23, lies one past the end.
  constexpr std::array<std::string_view, 23> kNames{
      "alias",    "real name",     "location", "phone",     "data phone",  "user number",
      "security", "minutes",       "seconds",  "baud rate", "DTE rate",    "port",
      "handle",   "node",          "rows",     "BBS name",  "sysop name",  "user key",
      "columns",  "CTerm version", "encoding", "language",  "BBS software"};
  static_assert(kNames.size() == kCallerFieldCount, "a name for every field");
  return field == CallerField::kNone ? "no field" : kNames[static_cast<std::size_t>(field)];
}

std::string LinesText(LineSource source) {
  if (source.line == 0) return "no line";
  if (source.line == kFileNameLine) return "the file's name";
  if (source.line == kOptionLine) return "--com";
  if (source.line == kBridgeLine) return "--bridge";
  std::string text = "line " + std::to_string(source.line);
  if (source.also != 0) text += " and " + std::to_string(source.also);
  return text;
}

std::string_view CommName(CommType comm) {
  constexpr std::array<std::string_view, 5> kNames{"local", "remote on standard I/O", "remote on a socket",
                                                   "remote on a serial port", "remote"};
  static_assert(kNames.size() == kCommTypeCount, "a name for every comm type");
  return kNames[static_cast<std::size_t>(comm)];
}

CallerSummary SummaryOf(const CallerRecord& caller) {
  auto text = [&caller](CallerField field, std::string_view otherwise) {
    const std::optional<std::string>& value = caller.Get(field);
    return value ? std::string_view(*value) : otherwise;
  };
  CallerSummary summary;
  // An alias line that is present but empty still wins over the real name; only an absent one
  // gives way.
  summary.name =
      caller.Has(CallerField::kAlias) ? *caller.Get(CallerField::kAlias) : text(CallerField::kRealName, "");
  // A format without a rate of its own gives a remote caller the common
  // 38400, and without a port, port 1.
  summary.baud = caller.local() ? "0" : text(CallerField::kBaud, "38400");
  summary.port = text(CallerField::kPort, caller.local() ? "0" : "1");
  summary.minutes = text(CallerField::kMinutes, "");
  summary.security = text(CallerField::kSecurity, "");
  summary.ansi = caller.ansi();
  return summary;
}

std::optional<std::string> NumberDigits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (!IsAsciiDigit(c)) return std::nullopt;
  // "007" finds the 7 at index 2 and gives "7"; "000" finds nothing and gives "0", so the result
  // is never empty. The digits stay text, so length is unbounded and a caller that converts them
  // must check the range.
  const std::size_t first = text.find_first_not_of('0');
  return std::string(first == std::string_view::npos ? "0" : text.substr(first));
}

}  // namespace paxlor
