// A drop file in a DOS door's terms (--dos): the folders its path lines
// name as the door sees them, through the drives an emulator maps onto the
// host's folders, and the COM port the door reaches the caller through.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace paxlor {

// A drive the door sees, and the host folder it stands for (a real path).
struct DosDrive {
  char letter = 'C';
  std::string folder;
};

struct DosTerms {
  std::vector<DosDrive> drives;  // none: C: is the root (Linux), or Windows' own short names
};

// The longest DOS path, drive and final backslash counted (MS-DOS's limit).
inline constexpr std::size_t kLongestDosPath = 63;
// The minutes a DOS door holds where its file gives the seconds too:
// 546 minutes are 32,760 seconds, the most a signed 16-bit count holds.
inline constexpr int kDosMinutesWithSeconds = 546;
// What a DOS door holds of any other count.
inline constexpr int kDosCount = 32'767;

// Whether `part` is a valid 8.3 name: at most 8 characters and 3 after a
// single dot, each an ASCII letter, a digit or one of !#$%&'()-@^_`{}~.
bool IsDosName(std::string_view part);

// The host folder `folder` (a real path) as the door sees it: the drive
// whose folder is the longest prefix of it in whole folders, then the rest
// in upper case, each part joined and ended by a backslash ("C:\NODE1\").
// Raises 64, saying which part and why, for a folder no drive reaches, a
// part that is no 8.3 name, or a path longer than kLongestDosPath.
std::string DosFolder(const std::string& folder, std::span<const DosDrive> drives);

// A path that Windows gave in its 8.3 short form, as a DOS door takes it:
// upper case, ended by a backslash; raises 64 for a UNC path, or a part
// that has no short name.
std::string DosShortFolder(const std::string& short_path);

}  // namespace paxlor
