/*
 * Turns the error of a checked run into report facts that say what stands on disk where the run
 * looked. Explain first writes what the error itself carries, then reads the tail again and
 * branches on the number: 62 counts lines, 53 lists spellings and drop files, 76 splits a path
 * where it stops existing. ReadTail, ResolveExisting and SpellingsOf run under Raised, so a second
 * numbered error shortens the explanation instead of replacing the first. ReadShortFile supplies
 * the lines for 62 unless the caller hands them in.
 */
#include "run/check_explain.h"

#include "dropfiles/door_lines.h"
#include "files/file_table.h"
#include "platform/paths.h"
#include "run/command_tail.h"
#include "run/door_information.h"
#include "run/error_trap.h"

namespace paxlor {

namespace {

std::string DirectoryPart(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  // A separator at index 0 is kept, so "/DOOR.SYS" gives "/" and not an empty path;
  // "bbs/node1/DOOR.SYS" gives "bbs/node1", and a bare name gives ".".
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// The drop files that stand in `directory`, any known name in any case.
void ReportDropFilesIn(Report& r, const std::string& directory) {
  const std::optional<std::vector<std::string>> entries = EntriesOf(directory);
  // A directory that cannot be listed is told apart from one that was listed and holds no drop
  // file.
  if (!entries) {
    r.Fact("drop-files-here", "not seen: " + r.Path(AbsolutePath(directory)) + " cannot be listed");
    return;
  }
  std::string list;
  std::vector<std::string> found;
  for (const std::string& name : *entries)
    if (FormatOfName(name)) found.push_back(name);
  for (const std::string& name : found) list += (list.empty() ? "" : ", ") + r.Shown(name);
  r.Fact("drop-files-here", found.empty() ? "none in " + r.Path(AbsolutePath(directory)) : list);
  // One command per file found, with the absolute path so that it does not depend on the directory
  // it is typed in.
  for (const std::string& name : found) {
    const std::string path = InDirectory(directory, name);
    r.Fact("try", "paxlor " + r.Path(AbsolutePath(path)));
  }
}

// How many lines the file at `path` holds, read as the run reads them.
std::vector<std::string> LinesOf(const std::string& path) {
  FileTable files;
  std::vector<std::string> lines;
  files.Open(kDoorInfoFile, path, OpenPurpose::kReading, kDoorInfoSteps);
  try {
    // The loop has no exit but an error: 62 is the end of the file and keeps the lines read so
    // far, while another number goes on to the caller.
    for (;;) lines.push_back(ReadTextLine(files, kDoorInfoFile));
  } catch (const NumberedError& end) {
    if (end.number() != 62) throw;
  }
  return lines;
}

std::string KnownNames() { return FormatNameList(ReadFormats(), ", ", true) + ", in any letter case"; }

}  // namespace

std::optional<ShortFile> ReadShortFile(std::string_view typed) {
  std::optional<TailTarget> target;
  // A tail that raises or names nothing ends in nullopt, as does a file that cannot be resolved or
  // read below; the caller sees no second error.
  if (Raised([&] { target = ReadTail(typed); }) || !target) return std::nullopt;
  ShortFile read;
  read.named = target->names_file;
  const std::string file = read.named ? target->path : HomePath(target->path) + "SFDOORS.DAT";
  if (Raised([&] {
        read.path = ResolveExisting(file);
        read.lines = LinesOf(read.path);
      }))
    return std::nullopt;
  // The format comes from the resolved name, not the typed one. A home directory keeps the
  // default, and a name of no known format is counted as SFDOORS.DAT too.
  if (read.named) read.format = FormatOfName(LastComponent(read.path)).value_or(DropFormat::kSfdoorsDat);
  return read;
}

void Explain(Report& r, const NumberedError& error, std::string_view typed, const ShortFile* read) {
  // The door's errors share their numbers with the drop files': 53 is a
  // door not found as much as a drop file.
  const bool door = error.step() == Step::kFindDoor || error.step() == Step::kDoorArgument ||
                    error.step() == Step::kStartDoor || error.step() == Step::kDoorSocket;
  if (!error.file().empty()) r.Fact(door ? "door" : "file", r.Path(AbsolutePath(error.file())));
  if (!error.why().empty()) r.Fact("why", r.Plain(error.why()));
  // The tail says nothing about why a door failed, and without this a door's 53 would be explained
  // as a missing drop file.
  if (door) return;
  const std::string last(LastComponent(typed));
  auto known_names = [&r](const std::string& name) {
    r.Fact("known-names", KnownNames());
    if (const std::optional<DropFormat> nearest = NearestFormat(name))
      r.Fact("nearest", std::string(FormatName(*nearest)) + " (" + r.Shown(name) + " is near it)");
  };
  // Told before the tail is read again, as the name alone explains it. A 64 from another step
  // reaches the default case and adds nothing.
  if (error.number() == 64 && error.step() == Step::kDropFileName) return known_names(last);
  std::optional<TailTarget> target;
  if (error.number() == 76 && last.empty()) {
    // "node1/DOOR.SYS/" is cut back to "node1/DOOR.SYS" to see whether a regular file stands
    // there. A path of separators alone ends up empty and is left to the 76 case.
    std::string named(typed);
    while (!named.empty() && (named.back() == '/' || named.back() == '\\')) named.pop_back();
    if (!named.empty() && KindOf(named) == PathKind::kRegular) {
      r.Fact("why", "the path ends in a separator, but names a file, not a directory");
      return;
    }
  }
  if (Raised([&] { target = ReadTail(typed); }) || !target) return;
  const std::string home_file = HomePath(target->path) + "SFDOORS.DAT";
  const std::string file = target->names_file ? target->path : home_file;
  switch (error.number()) {
    case 62: {
      // Declared outside the `if` because `read` may point into it until the case returns.
      std::optional<ShortFile> own;
      if (read == nullptr && (own = ReadShortFile(typed))) read = &*own;
      if (read == nullptr) return;
      r.Fact("file", r.Path(AbsolutePath(read->path)));
      r.Fact("lines-in-file", std::to_string(read->lines.size()));
      r.Fact("needs-line", std::to_string(RequiredLines(read->format, read->lines)) + " (" +
                               std::string(FormatName(read->format)) + ")");
      return;
    }
    case 53: {
      // A home that is there is the one ReadTail found.
      if (!target->names_file) {
        r.Fact("missing", "SFDOORS.DAT in any letter case");
        ReportDropFilesIn(r, target->path);
        return;
      }
      const std::optional<std::string> directory = FindPath(DirectoryPart(file));
      if (!directory) return;
      const std::string name(LastComponent(file));
      std::optional<std::vector<std::string>> spellings;
      // Two different outcomes: no list at all means the directory could not be searched, while an
      // empty list means it was searched and holds no such name.
      if (!Raised([&] { spellings = SpellingsOf(InDirectory(*directory, name)); }) && spellings) {
        std::string seen;
        for (const std::string& spelling : *spellings) seen += (seen.empty() ? "" : ", ") + r.Shown(spelling);
        r.Fact("spellings-seen", (seen.empty() ? "none of " : seen + " of ") + r.Shown(name) +
                                     " in any letter case, in " + r.Path(AbsolutePath(*directory)));
      } else {
        r.Fact("spellings-seen",
               "not seen: the directory cannot be listed; tried as typed and in upper case");
      }
      ReportDropFilesIn(r, *directory);
      return;
    }
    case 76: {
      // The file named by the error is the one whose directory is missing:
      // a drop file to write, or the one read.
      const std::string& failed = error.file();
      // The error's file goes first and is made absolute before it is cut, so a bare name gives
      // its real directory and not ".". Without one, the named file's directory is taken, or else
      // the home itself.
      const auto [existing, missing] = ExistingPart(!failed.empty()      ? DirectoryPart(AbsolutePath(failed))
                                                    : target->names_file ? DirectoryPart(file)
                                                                         : std::string(target->path));
      r.Fact("exists-up-to", r.Path(AbsolutePath(existing)));
      if (!missing.empty()) r.Fact("missing", r.Shown(missing));
      // "DORINFO.DEF" that is not there is taken for a home directory.
      if (failed.empty() && !target->names_file && !last.empty() && missing == last && NearestFormat(last))
        known_names(last);
      return;
    }
    default:
      return;
  }
}
}  // namespace paxlor
