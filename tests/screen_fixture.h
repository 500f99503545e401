// The helpers and fixtures of the screen tests,
// shared by the portable runs and the POSIX-only ones.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "support/files.h"
#include "support/pty_screen.h"
#include "support/worked_example.h"

namespace paxlor {
namespace {

using test::PtyOptions;
using test::PtyResult;
using test::RunInPty;

using test::Ansi;
using test::Blanks;
using test::Repeat;
using test::WorkedExampleRows;

class ScreenTest : public test::BbsFixture {
 protected:
  PtyResult Convert(const std::vector<std::string>& fields, int rows = 25, int columns = 80) {
    WriteCaller(fields);
    PtyOptions options;
    options.arguments = {root / "bbs"};
    options.directory = root / "node";
    options.rows = rows;
    options.columns = columns;
    return RunInPty(options);
  }
};

using test::ExpectRows;

// The rows that hold the wall clock's summary, which a test knows only
// after the run: the row itself, and the status line written over it.
const std::string kClockRow = "<clock row>";
const std::string kStatusOverClockRow = "<status over the clock row>";

inline std::string Expected(const std::string& text, const test::ClockReading& reading) {
  const std::string clock = test::ClockRow(reading.summary);
  if (text == kClockRow) return clock;
  // Column 39 on, past the status text ("■" is three bytes of UTF-8).
  if (text == kStatusOverClockRow) return "    ■ Status: Done!" + Blanks(19) + clock.substr(38 + 2);
  return text;
}

}  // namespace
}  // namespace paxlor
