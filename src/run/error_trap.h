// The error trap: the single place a numbered error ends up.  It logs the
// error to PAXLOR.ERR, shows it, pauses and ends the run; an error it cannot
// take ends the run through the fatal report.
#pragma once

#include <string>
#include <string_view>

#include "errors/numbered_error.h"
#include "files/file_table.h"
#include "run/session.h"

namespace paxlor {

// The steps of the log (file number kErrorLogNumber).
inline constexpr FileSteps kErrorLogSteps{Step::kOpenErrorLog, Step::kTransferErrorLog, Step::kCloseErrorLog,
                                          Step::kFindAppendPosition};

// The log, in the current directory under any spelling it has there.
inline constexpr std::string_view kErrorLogName = "PAXLOR.ERR";

// "Error Number", the number text, " Occurred At ", time, " on ", date.
std::string ErrorLogLine(int number, std::string_view time_text, std::string_view date_text);

// Takes a raise: enters the trap for the first error of a run, the fatal
// report for any other.  Returns the exit status.
int TakeRaise(Session& session, const NumberedError& error);

// The fatal report's line for `error`, without its line ends.
std::string FatalReportText(const NumberedError& error);

// The fatal report on the standard output; returns exit status 255.
int FatalErrorReport(Session& session, const NumberedError& error);

}  // namespace paxlor
