#include "platform/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace paxlor::terminfo {

namespace {

// A name that is a file name in the database's letter directories: a
// slash or a dot name would reach outside it.
bool IsEntryName(std::string_view name) {
  constexpr std::size_t kLongestName = 255;
  return !name.empty() && name.size() <= kLongestName && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos;
}

// The entry at `path`, read with a non-blocking open so that a FIFO or a
// device in the database cannot hold the run.
std::optional<TerminfoEntry> Read(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  // One byte more than an entry may have, to tell a file too long.
  std::array<char, TerminfoEntry::kLargestEntry + 1> buffer;
  ssize_t n = 0;
  do n = read(fd, buffer.data(), buffer.size());
  while (n < 0 && errno == EINTR);
  close(fd);
  if (n <= 0) return std::nullopt;
  return TerminfoEntry::Parse(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
}

// What setupterm refuses: a printer, and a generic entry that cannot
// address the cursor and clear.
bool Usable(const TerminfoEntry& entry) {
  if (entry.Flag(TerminfoFlag::kHardCopy)) return false;
  return !entry.Flag(TerminfoFlag::kGeneric) || (!entry.String(TerminfoString::kCursorMove).empty() &&
                                                 !entry.String(TerminfoString::kClear).empty());
}

class Search {
 public:
  explicit Search(std::string_view name) : name_(name) {}

  // Tries the directory; true once an entry is found.
  bool In(std::string_view directory) {
    if (directory.empty()) return false;
    std::string path(directory);
    path += '/';
    path += name_[0];
    path += '/';
    path += name_;
    std::optional<TerminfoEntry> entry = Read(path);
    if (!entry || !Usable(*entry)) return false;
    found_.entry = std::move(entry);
    found_.source = Source::kDatabase;
    found_.path = std::move(path);
    return true;
  }

  bool InSystem() { return In("/etc/terminfo") || In("/lib/terminfo") || In("/usr/share/terminfo"); }

  bool InList(std::string_view list) {
    while (true) {
      const std::size_t colon = list.find(':');
      const std::string_view directory = list.substr(0, colon);
      if (In(directory.empty() ? std::string_view("/usr/share/terminfo") : directory)) return true;
      if (colon == std::string_view::npos) return false;
      list.remove_prefix(colon + 1);
    }
  }

  Found& found() { return found_; }

 private:
  std::string_view name_;
  Found found_;
};

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::optional<Found> FindInDatabase(std::string_view name) {
  if (!IsEntryName(name)) return std::nullopt;
  Search search(name);
  const char* no_database = std::getenv("PAXLOR_TEST_NO_TERMINFO_DATABASE");
  if (no_database == nullptr || *no_database == '\0') {
    const std::string_view home = Variable("HOME");
    const std::string_view dirs = Variable("TERMINFO_DIRS");
    if (search.In(Variable("TERMINFO")) || (!home.empty() && search.In(std::string(home) + "/.terminfo")) ||
        (!dirs.empty() && search.InList(dirs)) || search.InSystem())
      return std::move(search.found());
  }
  return std::nullopt;
}

}  // namespace paxlor::terminfo
