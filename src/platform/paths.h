// From the home path a BBS passes (either separator, upper-cased by the
// command tail) to a path on a case-sensitive Linux file system.
#pragma once

#include <string>
#include <string_view>

namespace paxlor {

// Raises 68 for a drive letter and 64 for a name Linux cannot hold.
void CheckFileName(std::string_view path);

// The path of the existing file that `path` names when letter case is
// ignored: an exact match first, else the first match in byte order.
// Raises 76 when a directory on the way is missing, 53 when the file is.
std::string ResolveExisting(std::string_view path);

// The name under which a file of the current directory is rewritten: an
// existing file whose name equals `name` when case is ignored, else `name`.
std::string NameInCurrentDirectory(std::string_view name);

}  // namespace paxlor
