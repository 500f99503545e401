#include "run/command_tail.h"

#include "dropfiles/writing.h"

namespace paxlor {

std::string JoinedTail(std::span<const char* const> arguments) {
  std::string tail;
  for (const char* argument : arguments) {
    tail += ' ';
    tail += argument;
  }
  return tail;
}

std::string TypedText(std::string_view tail) {
  const std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  const std::string_view text = tail.substr(start);
  return std::string(text.substr(0, text.find_first_of(std::string_view("\r\0", 2))));
}

std::string TypedPath(std::span<const char* const> arguments) { return TypedText(JoinedTail(arguments)); }

std::string HomePath(std::string_view command_text) {
  std::string path(command_text);
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

TailKind ClassifyTail(std::span<const char* const> arguments) {
  if (!arguments.empty() && std::string_view(arguments[0]) == "--check") return TailKind::kCheck;
  if (arguments.size() != 1) return TailKind::kHomePath;
  const std::string_view only = arguments[0];
  if (only == "--help" || only == "-h" || only == "/?") return TailKind::kHelp;
  if (only == "--version") return TailKind::kVersion;
  return TailKind::kHomePath;
}

std::optional<int> DescriptorNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

TailOptions ReadOptions(std::span<const char* const> arguments) {
  TailOptions options;
  while (!arguments.empty()) {
    const std::string_view option = arguments[0];
    if (option == "--check" && !options.check) {
      options.check = true;
      arguments = arguments.subspan(1);
    } else if (option == "--socket" && !options.socket_given) {
      options.socket_given = true;
      if (arguments.size() > 1) options.socket = DescriptorNumber(arguments[1]);
      arguments = arguments.subspan(arguments.size() > 1 ? 2 : 1);
    } else if (option == "--write" || option.starts_with("--write=")) {
      const bool joined = option != "--write";
      if (!joined && arguments.size() < 2) {
        options.bad_write = true;
        arguments = arguments.subspan(1);
        continue;
      }
      const std::string_view name = joined ? option.substr(8) : std::string_view(arguments[1]);
      if (!OutputFormat(name)) options.bad_write = true;
      options.writes.emplace_back(name);
      arguments = arguments.subspan(joined ? 1 : 2);
    } else {
      break;
    }
  }
  options.rest = arguments;
  return options;
}

}  // namespace paxlor
