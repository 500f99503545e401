// What both systems share of the terminal seam: the output's budget and
// its constructors.
#include "platform/terminal.h"

#include <cstdlib>
#include <string>

#include "platform/process_start.h"

namespace paxlor {

std::chrono::milliseconds OutputWaitBudget() {
  const std::optional<std::string> setting = EnvironmentValue("PAXLOR_TEST_OUTPUT_BUDGET");
  // Without this test an empty value would pass the check below as a budget of 0, since strtol
  // stops at once on the terminator.
  if (!setting || setting->empty()) return DescriptorOutput::kWriteWaitBudget;
  char* end = nullptr;
  const long ms = std::strtol(setting->c_str(), &end, 10);
  // "250" gives 250 ms; "250ms" and "-1" give the default.
  return *end == '\0' && ms >= 0 ? std::chrono::milliseconds(ms) : DescriptorOutput::kWriteWaitBudget;
}

// Each output starts with a whole budget of its own, read at construction.
DescriptorOutput::DescriptorOutput(StandardStream stream)
    : native_(static_cast<int>(stream)), socket_(false), wait_left_(OutputWaitBudget()) {}

DescriptorOutput::DescriptorOutput(SocketHandle socket)
    : native_(socket), socket_(true), wait_left_(OutputWaitBudget()) {}

}  // namespace paxlor
