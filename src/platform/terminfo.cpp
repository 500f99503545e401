#include "platform/terminfo.h"

#include <curses.h>
#include <term.h>

namespace paxlor::terminfo {

bool Setup(int fd) {
  int status = 0;
  return setupterm(nullptr, fd, &status) == OK;
}

std::string String(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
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
