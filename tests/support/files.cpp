/*
 * Gives tests real files to work on and takes them away again. BbsFixture builds its two
 * directories inside a TempDir, and the caller's file it writes there goes through DoorInfo and
 * WriteFile. Cleanup rests on destructors, so it also happens when a test returns early.
 */
#include "support/files.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace paxlor::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "paxlor-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Owner rights come back first, since a directory a test made unwritable could not be emptied.
  // Errors are dropped because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ignored);
  std::filesystem::remove_all(path_, ignored);
}

InDirectory::InDirectory(const std::string& path) : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(path);
}

InDirectory::~InDirectory() { std::filesystem::current_path(previous_); }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string DoorInfo(std::vector<std::string> lines, int count, const std::string& end) {
  while (static_cast<int>(lines.size()) < count) lines.push_back("LINE " + std::to_string(lines.size() + 1));
  std::string text;
  for (int i = 0; i < count; ++i) text += lines[static_cast<std::size_t>(i)] + end;
  return text;
}

std::vector<std::string> TypicalCaller() {
  return {"1", "JOHN DOE", "JOHN", "DOE", "2400", "1", "45", "8", "N", "TRUE", "10"};
}

BbsFixture::BbsFixture() {
  mkdir(Home().c_str(), 0755);
  mkdir(Node().c_str(), 0755);
}

void BbsFixture::WriteCaller(const std::vector<std::string>& fields) const {
  WriteFile(Home() + "/SFDOORS.DAT", DoorInfo(fields));
}

}  // namespace paxlor::test
