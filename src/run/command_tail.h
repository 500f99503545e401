// The command tail: what the door script passed, read into the text and
// the HomePath the door information file is found under.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace paxlor {

// The arguments joined with single blanks after one leading blank, as a
// single command tail.
std::string JoinedTail(std::span<const char* const> arguments);

// Leading blanks skipped, cut at the first CR or NUL.  Its letter case
// stays: a path is looked up as typed first, then upper-cased as BBS
// software has always passed it (see platform/paths.h).
std::string TypedText(std::string_view tail);

// The path the arguments give: TypedText of their JoinedTail.
std::string TypedPath(std::span<const char* const> arguments);

// The TypedText ending in exactly one backslash.
std::string HomePath(std::string_view command_text);

enum class TailKind { kHomePath, kHelp, kVersion, kCheck };
TailKind ClassifyTail(std::span<const char* const> arguments);

// A drive a DOS door sees a host folder as: --drive L:=DIR.
struct DriveOption {
  char letter = 'C';   // upper case
  std::string folder;  // as typed
};

// The options in front of the path, in any order: --check; --socket N,
// the caller's socket that the host passes (its descriptor number);
// --write NAME (or --write=NAME), as often as there are files to write;
// --dos, --drive L:=DIR (as often as there are drives) and --com N, for a
// DOS door; --bridge, for a socket door.  Then the path, and the door
// after the first argument that is exactly `--`.
struct TailOptions {
  bool check = false;
  bool socket_given = false;
  // N as a number; nothing when it is none (then the run shows the usage).
  std::optional<int> socket;
  // The files to write, in the order given; DOORFILE.SR alone when none.
  std::vector<std::string> writes;
  // A --write without a NAME, or with a NAME of no format: the usage.
  bool bad_write = false;
  bool dos = false;  // --dos, or a --drive
  std::vector<DriveOption> drives;
  std::optional<int> com;  // the COM port, 1 to 9
  // --bridge: the door gets a socket of its own, relayed to the caller.
  bool bridge = false;
  // A malformed --drive or --com, a drive letter or a folder given twice:
  // the usage.
  bool bad_dos = false;
  std::span<const char* const> rest;  // the path: what stands before a `--`
  // `-- DOOR [ARG]...`, after the path: the door the run starts once its
  // files are written.  Nothing after the `--` is an option of this
  // program.  A `--` with nothing after it: the usage.
  bool door_given = false;
  std::vector<std::string> door;
};
TailOptions ReadOptions(std::span<const char* const> arguments);

// A socket's descriptor or handle as the host writes it: decimal digits
// only, no sign, at most 9 of them.
std::optional<int> DescriptorNumber(std::string_view text);

}  // namespace paxlor
