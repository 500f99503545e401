// The exit statuses of a run that are not error numbers, and the usage
// text that goes with 201.
#pragma once

#include <string_view>

namespace paxlor {

// DOORFILE.SR was written (also after --help and --version).
inline constexpr int kConvertedStatus = 0;
// No path, or an option this program does not know: the usage text.
inline constexpr int kUsageStatus = 201;
// Even the error could not be logged, the program could not start, or a
// text did not reach its reader.
inline constexpr int kFatalStatus = 255;

// The usage text's two lines, on the screen and in --check's report.
inline constexpr std::string_view kUsageLine = "Usage: PAXLOR (Path to SF home directory).";
inline constexpr std::string_view kUsageErrorLine = "Error 201.";

}  // namespace paxlor
