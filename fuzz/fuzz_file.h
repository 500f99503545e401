// A real file holding one fuzz input, for the readers to open by name as a
// run opens its drop file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace paxlor::fuzz {

// The path of a file that holds exactly `size` bytes of `data`; the same
// file for every input of the process.
inline std::string FileOf(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    char name[] = "/tmp/paxlor-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0 || (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size))) std::abort();
  close(fd);
  return path;
}

}  // namespace paxlor::fuzz
