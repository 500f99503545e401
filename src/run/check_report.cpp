/*
 * Puts a numbered error into words: number and message, then any cause, with its control bytes
 * made visible by Plain.
 */
#include "run/check_report.h"

namespace paxlor {

std::string ErrorText(const NumberedError& error) {
  return std::to_string(error.number()) + " " + std::string(ErrorMessage(error.number()));
}

std::string RefusalText(const Report& r, const NumberedError& error) {
  std::string text = ErrorText(error);
  if (!error.why().empty()) text += ": " + r.Plain(error.why());
  return text;
}

}  // namespace paxlor
