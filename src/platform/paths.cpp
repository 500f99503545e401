#include "platform/paths.h"

#include <string>

#include "errors/numbered_error.h"

namespace paxlor {

namespace {

constexpr std::size_t kMaxComponent = 255;
constexpr std::size_t kMaxPath = 4095;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

void CheckPathText(std::string_view path, std::size_t from) {
  if (path.size() > kMaxPath)
    Raise(
        64, Step::kNameCheck,
        "the path is " + std::to_string(path.size()) + " bytes long, more than " + std::to_string(kMaxPath));
  for (std::size_t i = from; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    const auto at = [i] { return " at byte " + std::to_string(i + 1); };
    if (byte < 32 || byte == 127)
      Raise(64, Step::kNameCheck, "a control byte (" + std::to_string(byte) + ")" + at());
    if (byte == '*' || byte == '?')
      Raise(64, Step::kNameCheck, std::string("a wildcard '") + path[i] + "'" + at());
  }
  for (std::size_t start = 0, i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    if (i - start > kMaxComponent)
      Raise(64, Step::kNameCheck,
            "a part of " + std::to_string(i - start) + " bytes, more than " + std::to_string(kMaxComponent));
    start = i + 1;
  }
}

}  // namespace paxlor
