// Numbered errors: the one way an operation of a run reports a failure.
//
// The failing operation raises the error; the raise unwinds every step above
// it up to the run, where the error trap is the only place that catches it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace paxlor {

// Where a raise came from, as the fatal report prints it: a segment naming
// the subsystem and an offset naming the failing step within it.  Every
// raising step has its own fixed value, so a report always points at it.
enum class Step : std::uint32_t {
  // run
  kUnexpected = 0x1100'00FF,
  // clock texts
  kMonthName = 0x1200'0001,
  // door information reader
  kDriveCheck = 0x1300'0001,
  kNameCheck = 0x1300'0002,
  kResolvePath = 0x1300'0003,
  kOpenDoorInfo = 0x1300'0004,
  kReadDoorInfo = 0x1300'0005,
  kLineTooLong = 0x1300'0006,
  kLineMemory = 0x1300'0007,
  kPastEnd = 0x1300'0008,
  kFileNumber = 0x1300'0009,
  kListDirectory = 0x1300'000A,
  kDropFileName = 0x1300'000B,
  // drop file writer
  kOpenDoorFile = 0x1400'0001,
  kTransferDoorFile = 0x1400'0002,
  kCloseDoorFile = 0x1400'0003,
  kFormDropFile = 0x1400'0004,
  kInputAsOutput = 0x1400'0005,
  // error log
  kOpenErrorLog = 0x1500'0001,
  kTransferErrorLog = 0x1500'0002,
  kCloseErrorLog = 0x1500'0003,
  kFindAppendPosition = 0x1500'0004,
  // the caller's socket
  kSocketCheck = 0x1600'0001,
  // the door started after the files
  kFindDoor = 0x1700'0001,
  kDoorArgument = 0x1700'0002,
  kStartDoor = 0x1700'0003,
  kDoorSocket = 0x1700'0004,
  // console
  kSetColour = 0x2100'0001,
  kMoveCursor = 0x2100'0002,
};

// A raise may say why, for a sysop who asks (paxlor --check): the file it
// concerns, and the cause in words, the system's own where it refused.
class NumberedError : public std::exception {
 public:
  NumberedError(int number, Step step, std::string why = {}, std::string file = {})
      : number_(number), step_(step), why_(std::move(why)), file_(std::move(file)) {}
  int number() const { return number_; }
  Step step() const { return step_; }
  const std::string& why() const { return why_; }
  const std::string& file() const { return file_; }
  const char* what() const noexcept override { return "numbered error"; }

 private:
  int number_;
  Step step_;
  std::string why_;
  std::string file_;
};

[[noreturn]] inline void Raise(int number, Step step) { throw NumberedError(number, step); }
[[noreturn]] inline void Raise(int number, Step step, std::string why, std::string file = {}) {
  throw NumberedError(number, step, std::move(why), std::move(file));
}

// The message text of an error number; a number without one of its own
// gets a generic text.
std::string_view ErrorMessage(int number);

// "XXXX:XXXX", four uppercase hexadecimal digits, a colon and four more.
std::string LocationText(Step step);

// The number text: a sign (blank or minus), the digits, one blank.
std::string NumberText(std::int16_t value);

}  // namespace paxlor
