#include "dropfiles/writing.h"

#include "charset/ascii_case.h"
#include "errors/numbered_error.h"
#include "platform/paths.h"

namespace paxlor {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The directory of an absolute path, without the separator after it.
std::string DirectoryOf(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  if (end > 1) --end;  // the root keeps its separator
  return path.substr(0, end);
}

// The folder as a DOS door sees it: through the drives given; without
// them, as Windows' short names give it, or on a system without short
// names as if its root were C:.
std::string DosDirectory(const std::string& folder, const DosTerms& dos) {
  if (!dos.drives.empty()) return DosFolder(folder, dos.drives);
  if (NamesHaveShortForms()) return DosShortFolder(ShortPathName(folder));
  const DosDrive root[] = {{'C', "/"}};
  return DosFolder(folder, root);
}

}  // namespace

void WriteTextLine(FileTable& files, int number, std::string_view text) {
  files.Write(number, text);
  files.Write(number, "\r\n");
}

std::optional<DropFormat> OutputFormat(std::string_view typed) {
  const std::string_view name = LastComponent(typed);
  if (name.empty()) return std::nullopt;
  return OutputFormatOfName(name);
}

PlannedFile NameFile(std::string_view typed, bool dos) {
  const std::string upper = dos && LastComponent(typed).size() == typed.size() ? AsciiUppercased(typed) : "";
  if (!upper.empty()) typed = upper;
  const std::string_view name = LastComponent(typed);
  PlannedFile file;
  file.format = OutputFormat(typed).value_or(DropFormat::kDoorfileSr);
  file.screen_name = ScreenName(file.format, name);
  // A bare name is written in the current directory; a path's directories
  // are found as a drop file's are, in any letter case.
  std::string directory;
  std::string path(name);
  if (name.size() != typed.size()) {
    CheckFileName(typed);  // a bare name is a format's, which every system holds
    const std::string_view typed_directory = typed.substr(0, typed.size() - name.size());
    if (typed_directory.find_first_not_of("/\\") == std::string_view::npos) {
      directory.assign(1, '/');
    } else {
      const std::optional<FoundPath> found = FindPathAndKind(typed_directory);
      if (!found || found->kind != PathKind::kDirectory)
        Raise(76, Step::kResolvePath, {}, std::string(typed));
      directory = found->path;
    }
    path = InDirectory(directory, name);
  }
  file.names.push_back(path);
  for (const std::string& other : OtherSpellingsIn(directory, name))
    file.names.push_back(directory.empty() ? other : InDirectory(directory, other));
  return file;
}

void FormFile(PlannedFile& file, const CallerRecord& caller, FormingContext context) {
  // DOORFILE.SR names no directory: the common run asks for none.
  if (file.format != DropFormat::kDoorfileSr) {
    context.host_directory = RealDirectory(DirectoryOf(AbsolutePath(file.names.front())));
    context.directory = context.host_directory;
    if (context.dos) context.directory = DosDirectory(context.host_directory, *context.dos);
  }
  file.lines = FormLines(file.format, caller, context);
}

void RefuseInputAsOutput(const PlannedFile& file, const std::string& input_path) {
  for (const std::string& name : file.names) {
    if (!SameFile(name, input_path)) continue;
    std::string why(LastComponent(name));
    why += " is the drop file read, which a conversion never overwrites";
    Raise(55, Step::kInputAsOutput, std::move(why), name);
  }
}

void WritePlannedFile(const PlannedFile& file, FileTable& files) {
  for (const std::string& name : file.names) {
    files.Open(kDoorFileNumber, name, OpenPurpose::kWriting, kDoorFileSteps);
    for (const FormedLine& line : file.lines) WriteTextLine(files, kDoorFileNumber, line.text);
    files.Close(kDoorFileNumber);
  }
}

}  // namespace paxlor
