/*
 * Copies command-line arguments and environment values into strings the caller owns.
 */
#include "platform/process_start.h"

#include <cstdlib>

namespace paxlor {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable gives nullopt, one set to nothing an empty string.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace paxlor
