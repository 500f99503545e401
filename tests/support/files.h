// Scratch directories and whole-file helpers for tests that use real files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace paxlor::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Changes the current directory for the life of the object.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string previous_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// A door information file: the given lines, each ended by CR LF, padded
// with filler lines up to `count`.
std::string DoorInfo(std::vector<std::string> lines, int count = 32, const std::string& end = "\r\n");

// The fields of a typical caller: JOHN DOE, 2400 baud on port 1, 45
// minutes, flag TRUE, security level 10.
std::vector<std::string> TypicalCaller();

}  // namespace paxlor::test

namespace paxlor::test {

// A scratch BBS for a whole run: the home directory bbs/ and the node
// directory node/ under `root`.
class BbsFixture : public ::testing::Test {
 protected:
  BbsFixture();
  std::string Home() const { return root / "bbs"; }
  std::string Node() const { return root / "node"; }
  // SFDOORS.DAT in the home directory, with `fields` padded to 32 lines.
  void WriteCaller(const std::vector<std::string>& fields = TypicalCaller()) const;
  TempDir root;
};

}  // namespace paxlor::test
