#include "platform/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstdint>

namespace paxlor::terminfo {

bool Setup(int fd) {
  int status = 0;
  return setupterm(nullptr, fd, &status) == OK;
}

std::string String(const char* name) {
  char* value = tigetstr(name);
  // (char*)-1 says the name is no string capability.
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
  return value;
}

int Number(const char* name) {
  const int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

std::string Expand(const std::string& capability, int first, int second) {
  const char* out = tiparm(capability.c_str(), first, second);
  return out != nullptr ? std::string(out) : std::string();
}

}  // namespace paxlor::terminfo
