/*
 * Turns a host folder into the path a DOS door sees, or refuses it with error 64 and the reason.
 * DosFolder picks the mapped drive that reaches deepest and hands the remainder to DosPath, while
 * DosShortFolder takes the drive letter from the path itself. Both end in DosPath, so the 8.3
 * check, the upper case and the length limit hold for either route.
 */
#include "dropfiles/dos_terms.h"

#include "charset/ascii_case.h"
#include "errors/numbered_error.h"

namespace paxlor {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The host folders compare as the host's file system does: Windows' in any
// letter case.
bool SameName(std::string_view a, std::string_view b, bool any_case) {
  return any_case ? EqualIgnoringCase(a, b) : a == b;
}

// Whether `folder` is `drive_folder` or lies below it, in whole folders;
// the part below it when it does.
std::optional<std::string_view> Below(std::string_view folder, std::string_view drive_folder, bool any_case) {
  while (drive_folder.size() > 1 && IsSeparator(drive_folder.back())) drive_folder.remove_suffix(1);
  // The length is compared first, so that the prefix taken next has the drive folder's full
  // length.
  if (folder.size() < drive_folder.size() ||
      !SameName(folder.substr(0, drive_folder.size()), drive_folder, any_case))
    return std::nullopt;
  std::string_view rest = folder.substr(drive_folder.size());
  // A lone "/" keeps its separator in the loop above, so "/bbs" leaves "bbs" with no separator in
  // front. For other folders one must follow: "/bbs/node1" is not below "/bbs/node", since "1" is
  // left.
  const bool root = !drive_folder.empty() && IsSeparator(drive_folder.back());
  if (!rest.empty() && !root && !IsSeparator(rest.front())) return std::nullopt;
  while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
  // An empty remainder means the drive's own folder, which is a match and differs from nothing.
  return rest;
}

[[noreturn]] void Refuse(std::string why) { Raise(64, Step::kFormDropFile, std::move(why)); }

// The DOS path of `rest` on drive `letter`, every part checked.
std::string DosPath(char letter, std::string_view rest, std::string_view host_folder) {
  // Every part adds its own backslash, so the path ends in one even when `rest` is empty ("C:\").
  // Doubled separators give empty parts, which are skipped.
  std::string path{letter, ':', '\\'};
  for (std::size_t start = 0; start < rest.size();) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view part = rest.substr(start, end - start);
    if (!part.empty()) {
      if (!IsDosName(part))
        Refuse(
            "the folder \"" + std::string(host_folder) + "\" holds \"" + std::string(part) +
            "\", which is no DOS name: at most 8 letters, digits or !#$%&'()-@^_`{}~, then a dot and 3 more; "
            "an emulator would show it as a NAME~1 of its own");
      path += AsciiUppercased(part);
      path += '\\';
    }
    start = end + 1;
  }
  if (path.size() > kLongestDosPath)
    Refuse("\"" + path + "\" is " + std::to_string(path.size()) + " characters long, more than the " +
           std::to_string(kLongestDosPath) + " a DOS path may have");
  return path;
}

}  // namespace

bool IsDosName(std::string_view part) {
  constexpr std::string_view kMarks = "!#$%&'()-@^_`{}~";
  const std::size_t dot = part.find('.');
  const std::string_view name = part.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : part.substr(dot + 1);
  if (name.empty() || name.size() > 8 || extension.size() > 3) return false;
  // "NAME." is refused here. A second dot falls into the extension, as in "A.B.C", and fails below
  // because a dot is not among the marks.
  if (dot != std::string_view::npos && extension.empty()) return false;
  for (std::string_view piece : {name, extension})
    for (char c : piece)
      if (!IsAsciiDigit(c) && !(AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'Z') &&
          kMarks.find(c) == std::string_view::npos)
        return false;
  return true;
}

std::string DosFolder(const std::string& folder, std::span<const DosDrive> drives) {
  // A Windows path names a drive letter or a share; those compare in any case.
  const bool any_case =
      folder.size() >= 2 && (folder[1] == ':' || IsSeparator(folder[0])) && folder[0] != '/';
  const DosDrive* best = nullptr;
  std::string_view best_rest;
  std::size_t best_length = 0;
  for (const DosDrive& drive : drives) {
    const std::optional<std::string_view> rest = Below(folder, drive.folder, any_case);
    // All drives that match are prefixes of the same folder, so the longer one is the deeper. With
    // C: on "/" and D: on "/bbs", "/bbs/node1" becomes "D:\NODE1\"; between equal lengths the
    // first drive listed stays.
    if (rest && (best == nullptr || drive.folder.size() > best_length)) {
      best = &drive;
      best_rest = *rest;
      best_length = drive.folder.size();
    }
  }
  if (best == nullptr) Refuse("no --drive reaches the folder \"" + folder + "\"");
  return DosPath(best->letter, best_rest, folder);
}

std::string DosShortFolder(const std::string& short_path) {
  // The length test comes first because the next two read characters 1 and 2; "C:" alone is
  // refused.
  if (short_path.size() < 3 || short_path[1] != ':' || !IsSeparator(short_path[2]))
    Refuse("\"" + short_path +
           "\" is no path on a drive letter, which a DOS door needs (a UNC path has none)");
  return DosPath(AsciiUpper(short_path[0]), std::string_view(short_path).substr(3), short_path);
}

}  // namespace paxlor
