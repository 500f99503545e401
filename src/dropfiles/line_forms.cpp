/*
 * Turns caller values into the encoded text of drop file lines and reads such text back.
 * Everything works on text: numbers stay digit strings, so a count of any length passes without
 * overflow. The readers build on LeadingDigits and IsZero, and a line that fits no form comes back
 * as it stands, as nothing or as a fallback value.
 */
#include "dropfiles/line_forms.h"

#include <array>

#include "charset/ascii_case.h"

namespace paxlor {

namespace {

// CALLINFO.BBS's rate table, code by code.  A code read only ("6", which
// no writer of the table's own writes) is never written: 38400 is "4".
struct RateRow {
  std::string_view code;
  std::string_view rate;
  bool written;
};
constexpr std::array<RateRow, 6> kRates{{
    {"1", "300", true},
    {"2", "1200", true},
    {"0", "2400", true},
    {"3", "9600", true},
    {"4", "19200", true},
    {"6", "38400", false},
}};

// Whether digits without leading zeros stand for at least `than`.
bool AtLeast(std::string_view digits, std::string_view than) {
  // A longer number is larger; only equal lengths compare as text. Thus "9600" is below "19200",
  // though plain text order says otherwise.
  return digits.size() != than.size() ? digits.size() > than.size() : digits >= than;
}

}  // namespace

std::string_view LeadingDigits(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && IsAsciiDigit(text[n])) ++n;
  return text.substr(0, n);
}

bool IsZero(std::string_view digits) {
  // Empty is not zero, so a line without digits never passes for a local caller.
  return !digits.empty() && digits.find_first_not_of('0') == std::string_view::npos;
}

std::string NumberOrText(std::string_view line) {
  const std::string_view digits = LeadingDigits(line);
  return std::string(digits.empty() ? line : digits);
}

std::string_view ChoiceWord(std::string_view words, bool first) {
  const std::size_t bar = words.find('|');
  // Without a bar both words are the whole text, since npos + 1 wraps to 0.
  return first ? words.substr(0, bar) : words.substr(bar + 1);
}

std::optional<bool> ReadChoiceWord(std::string_view words, std::string_view line) {
  if (line == ChoiceWord(words, true)) return true;
  if (line == ChoiceWord(words, false)) return false;
  return std::nullopt;
}

std::string ComPortText(std::string_view port, std::string_view suffix) {
  return "COM" + std::string(port) + std::string(suffix);
}

ComPortRead ReadComPort(std::string_view line) {
  const bool com = line.size() >= 3 && EqualIgnoringCase(line.substr(0, 3), "COM");
  const std::string_view digits = com ? LeadingDigits(line.substr(3)) : std::string_view();
  ComPortRead read;
  read.port = std::string(digits.empty() ? line : digits);
  // "COM0", "COM0:", "com00": the spellings of a local caller.
  read.local = line.size() > 3 && IsZero(read.port);
  return read;
}

std::string_view RateCode(std::string_view rate_digits) {
  std::string_view code = kRates.front().code;
  // The last match wins, so written rows must stay in rising order: "14400" passes 9600 but not
  // 19200, giving "3". Below 300, or empty, stays "1".
  for (const RateRow& row : kRates)
    if (row.written && AtLeast(rate_digits, row.rate)) code = row.code;
  return code;
}

std::optional<std::string_view> RateOfCode(std::string_view code) {
  for (const RateRow& row : kRates)
    if (row.code == code) return row.rate;
  return std::nullopt;
}

std::string_view CommTypeCode(bool local, bool on_drawn_socket) {
  // The socket outranks local.
  return on_drawn_socket ? "2" : local ? "0" : "1";
}

CommType ReadCommTypeCode(std::string_view code) {
  return code == "0"   ? CommType::kLocal
         : code == "1" ? CommType::kSerial
         : code == "2" ? CommType::kSocket
                       : CommType::kRemote;
}

std::string BaudSettingText(std::string_view rate) { return std::string(rate) + " BAUD,N,8,1"; }

BaudSettingRead ReadBaudSetting(std::string_view line) {
  return {NumberOrText(line), IsZero(LeadingDigits(line))};
}

}  // namespace paxlor
