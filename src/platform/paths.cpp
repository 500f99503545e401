#include "platform/paths.h"

#include <string>

#include "errors/numbered_error.h"

namespace paxlor {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The length of `text` in the limits' unit: a UTF-16 unit for each UTF-8
// sequence, two for one beyond the Basic Multilingual Plane.
std::size_t Length(std::string_view text, const NameLimits& limits) {
  if (!limits.utf16) return text.size();
  std::size_t units = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A continuation byte (10xxxxxx) adds nothing; a lead byte from 0xF0 up adds two, for a
    // surrogate pair: C3 A9 counts 1, F0 9F 98 80 counts 2.
    if ((byte & 0xC0) != 0x80) ++units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

}  // namespace

std::optional<std::string> FindPath(std::string_view path) {
  std::optional<FoundPath> found = FindPathAndKind(path);
  if (!found) return std::nullopt;
  return std::move(found->path);
}

void CheckPathText(std::string_view path, std::size_t from, const NameLimits& limits) {
  const std::string unit(limits.unit);
  if (const std::size_t length = Length(path, limits); length > limits.path) {
    std::string why = "the path is " + std::to_string(length) + " " + unit + " long, more than " +
                      std::to_string(limits.path);
    if (!limits.path_rule.empty()) why += ": " + std::string(limits.path_rule);
    Raise(64, Step::kNameCheck, why);
  }
  for (std::size_t i = from; i < path.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative without the cast and be refused
    // as control bytes.
    const auto byte = static_cast<unsigned char>(path[i]);
    const auto at = [i] { return " at byte " + std::to_string(i + 1); };
    if (byte < 32 || byte == 127)
      Raise(64, Step::kNameCheck, "a control byte (" + std::to_string(byte) + ")" + at());
    if (byte == '*' || byte == '?')
      Raise(64, Step::kNameCheck, std::string("a wildcard '") + path[i] + "'" + at());
  }
  // Runs one step past the last byte so that the final part, which no separator ends, is measured
  // too.
  for (std::size_t start = 0, i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    if (const std::size_t length = Length(path.substr(start, i - start), limits); length > limits.part)
      Raise(
          64, Step::kNameCheck,
          "a part of " + std::to_string(length) + " " + unit + ", more than " + std::to_string(limits.part));
    start = i + 1;
  }
}

}  // namespace paxlor
