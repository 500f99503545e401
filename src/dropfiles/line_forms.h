// The encoded forms of a line, each written and read back in one place:
// the words of a choice ("GR|NG"), the COM port, CALLINFO.BBS's rate
// codes, DOOR32.SYS's comm type, the keyboard's rate, the baud setting.
// The forming of a file writes them (forming.cpp); the one reader of every
// layout reads them back (reading.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dropfiles/caller_record.h"

namespace paxlor {

// The decimal digits at the start of `text`; empty where there are none.
std::string_view LeadingDigits(std::string_view text);
// Digits that are all 0.
bool IsZero(std::string_view digits);
// "The number that starts" a line: its leading digits, else the line as it
// stands.
std::string NumberOrText(std::string_view line);

// A choice of two words, "first|second" ("ansi|ascii", "local|remote"):
// the word for `first`; and which word a line is, nothing for neither.
std::string_view ChoiceWord(std::string_view words, bool first);
std::optional<bool> ReadChoiceWord(std::string_view words, std::string_view line);

// "COM", the port ("0" for a local caller), then `suffix` ("COM2:"); and
// read back: the n of "COMn" (any case, anything after the digits), else
// the line as it stands ("COM", "COMX:" and "COM:STDIO" name no port), and
// whether it names port 0, a local caller.
std::string ComPortText(std::string_view port, std::string_view suffix);
struct ComPortRead {
  std::string port;
  bool local = false;
};
ComPortRead ReadComPort(std::string_view line);

// CALLINFO.BBS's rate codes: "5" a local caller, "7" the rate on the
// format's rate line, else the code of the highest rate of its table that
// is not above the caller's.
inline constexpr std::string_view kLocalRateCode = "5";
inline constexpr std::string_view kOtherRateCode = "7";
std::string_view RateCode(std::string_view rate_digits);
// The rate a code of the table stands for; nothing for any other code.
std::optional<std::string_view> RateOfCode(std::string_view code);

// DOOR32.SYS's comm type: "0" local, "1" a remote caller, "2" on the socket
// the screen is drawn on; read back, "1" is a serial port, "2" a socket,
// anything else a remote caller of no known kind.
std::string_view CommTypeCode(bool local, bool on_drawn_socket);
CommType ReadCommTypeCode(std::string_view code);

// The keyboard's rate, "KB": a local caller on CHAIN.TXT's rate line.
inline constexpr std::string_view kKeyboardRate = "KB";

// DORINFOn.DEF's "38400 BAUD,N,8,1"; read back, the number that starts
// it, which 0 makes a local caller.
std::string BaudSettingText(std::string_view rate);
struct BaudSettingRead {
  std::string rate;
  bool local = false;
};
BaudSettingRead ReadBaudSetting(std::string_view line);

}  // namespace paxlor
