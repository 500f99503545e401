/*
 * Reads the program's arguments, either as one flat command tail or as options in front of a path.
 * ReadOptions takes options off the front until it meets one it does not accept, and what is left
 * becomes `rest`, in the form TypedPath takes. Malformed options are recorded in the result, not
 * raised, so the caller has to look at the flags before it uses the values. `rest` still points
 * into the caller's arguments, while the names, folders and door are copies.
 */
#include "run/command_tail.h"

#include "charset/ascii_case.h"
#include "dropfiles/writing.h"

namespace paxlor {

std::string JoinedTail(std::span<const char* const> arguments) {
  std::string tail;
  for (const char* argument : arguments) {
    // Each argument gets its blank, the first too: "a" and "b c" give " a b c", so the borders
    // between arguments are lost. No arguments give an empty tail.
    tail += ' ';
    tail += argument;
  }
  return tail;
}

std::string TypedText(std::string_view tail) {
  const std::size_t start = tail.find_first_not_of(' ');
  // Blanks alone must end here, since substr would throw on npos.
  if (start == std::string_view::npos) return {};
  const std::string_view text = tail.substr(start);
  // The length 2 is needed: without it the view would stop at the NUL and search for CR only.
  return std::string(text.substr(0, text.find_first_of(std::string_view("\r\0", 2))));
}

std::string TypedPath(std::span<const char* const> arguments) { return TypedText(JoinedTail(arguments)); }

std::string HomePath(std::string_view command_text) {
  std::string path(command_text);
  // Only a backslash counts as the ending: "bbs/" becomes "bbs/\", and an empty text a lone
  // backslash.
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

TailKind ClassifyTail(std::span<const char* const> arguments) {
  // Tested before the count because more arguments may follow it; help and version count only when
  // they stand alone.
  if (!arguments.empty() && std::string_view(arguments[0]) == "--check") return TailKind::kCheck;
  if (arguments.size() != 1) return TailKind::kHomePath;
  const std::string_view only = arguments[0];
  if (only == "--help" || only == "-h" || only == "/?") return TailKind::kHelp;
  if (only == "--version") return TailKind::kVersion;
  return TailKind::kHomePath;
}

std::optional<int> DescriptorNumber(std::string_view text) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
  // overflow.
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
    // A second --check or --socket matches no branch and so ends the options, becoming the start
    // of the path.
    if (option == "--check" && !options.check) {
      options.check = true;
      arguments = arguments.subspan(1);
    } else if (option == "--socket" && !options.socket_given) {
      options.socket_given = true;
      // The next argument is used up whether or not it is a number; a bad or absent one leaves
      // `socket` empty.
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
    } else if (option == "--bridge") {
      options.bridge = true;
      arguments = arguments.subspan(1);
    } else if (option == "--dos") {
      options.dos = true;
      arguments = arguments.subspan(1);
    } else if (option == "--drive" || option.starts_with("--drive=") || option == "--com" ||
               option.starts_with("--com=")) {
      const bool com = option.starts_with("--com");
      const std::size_t name_length = com ? 5 : 7;
      // "--com=2" is longer than the 5 of "--com", so its value starts at index 6; plain "--com"
      // takes the next argument.
      const bool joined = option.size() > name_length;
      if (!joined && arguments.size() < 2) {
        options.bad_dos = true;
        arguments = arguments.subspan(1);
        continue;
      }
      const std::string_view value = joined ? option.substr(name_length + 1) : std::string_view(arguments[1]);
      arguments = arguments.subspan(joined ? 1 : 2);
      if (com) {
        const bool port = value.size() == 1 && value[0] >= '1' && value[0] <= '9';
        if (!port || options.com) options.bad_dos = true;
        if (port) options.com = value[0] - '0';
        continue;
      }
      options.dos = true;
      // L:=DIR, L a drive letter in either case.
      const char letter = value.empty() ? '\0' : AsciiUpper(value[0]);
      // The size test has to come first, as substr(1, 2) throws on an empty value. "d:=/games"
      // gives drive D and folder "/games".
      if (value.size() < 4 || letter < 'A' || letter > 'Z' || value.substr(1, 2) != ":=") {
        options.bad_dos = true;
        continue;
      }
      DriveOption drive{letter, std::string(value.substr(3))};
      // Folders are compared as typed, so "/games" and "/games/" count as two.
      for (const DriveOption& other : options.drives)
        if (other.letter == drive.letter || other.folder == drive.folder) options.bad_dos = true;
      options.drives.push_back(std::move(drive));
    } else {
      break;
    }
  }
  std::size_t path_end = 0;
  while (path_end < arguments.size() && std::string_view(arguments[path_end]) != "--") ++path_end;
  options.rest = arguments.first(path_end);
  if (path_end < arguments.size()) {
    options.door_given = true;
    // With "node1 -- door x", path_end is 1, `rest` holds "node1" and the door gets "door" and
    // "x". A later "--" belongs to the door.
    options.door.assign(arguments.begin() + static_cast<std::ptrdiff_t>(path_end) + 1, arguments.end());
  }
  return options;
}

}  // namespace paxlor
