/*
 * Keeps the arguments as owned strings while ProgramMain runs, since the pointers it gets point
 * into them; its result is the exit status.
 */
#include <string>
#include <vector>

#include "platform/process_start.h"
#include "run/program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = paxlor::ProgramArguments(argc, argv);
  std::vector<const char*> pointers;
  pointers.reserve(arguments.size());
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  return paxlor::ProgramMain(pointers);
}
