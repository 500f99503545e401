#include "platform/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstdint>

namespace paxlor::terminfo {

namespace {

std::size_t SkipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at;
}

// The length of the padding that starts at `at`, 0 when none
// does: "$<", a number of milliseconds (digits, perhaps one decimal), any
// of "*" (per line affected) and "/" (mandatory), then ">".
std::size_t PaddingLength(std::string_view text, std::size_t at) {
  if (text.compare(at, 2, "$<") != 0) return 0;
  std::size_t end = SkipDigits(text, at + 2);
  if (end == at + 2) return 0;
  if (end < text.size() && text[end] == '.') end = SkipDigits(text, end + 1);
  while (end < text.size() && (text[end] == '*' || text[end] == '/')) ++end;
  return end < text.size() && text[end] == '>' ? end + 1 - at : 0;
}

}  // namespace

bool Setup(int fd) {
  int status = 0;
  TERMINAL* const previous = cur_term;
  const bool loaded = setupterm(nullptr, fd, &status) == OK;
  // A second entry replaces the first, which nothing frees otherwise.
  if (loaded && previous != nullptr && previous != cur_term) del_curterm(previous);
  return loaded;
}

std::string String(const char* name) {
  char* value = tigetstr(name);
  // (char*)-1 says the name is no string capability.
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
  return WithoutPadding(value);
}

int Number(const char* name) {
  const int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

std::string Expand(const std::string& capability, int first, int second) {
  const char* out = tiparm(capability.c_str(), first, second);
  return out != nullptr ? WithoutPadding(out) : std::string();
}

std::string WithoutPadding(std::string_view capability) {
  std::string out;
  std::size_t at = 0;
  while (at < capability.size()) {
    const std::size_t padding = PaddingLength(capability, at);
    if (padding > 0) {
      at += padding;
    } else {
      out += capability[at++];
    }
  }
  return out;
}

}  // namespace paxlor::terminfo
