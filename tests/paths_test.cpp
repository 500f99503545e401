#include "platform/paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "dropfiles/door_lines.h"
#include "support/files.h"
#include "support/raises.h"

namespace paxlor {
namespace {

using test::ErrorOf;

// A BBS tree: /tmp/x/Sysop/bbs d/SFDOORS.DAT, /tmp/x/Sysop/other/sfdoors.dat
// and /tmp/x/Sysop/.bbs/SfDoors.Dat.
class HomePathTest : public ::testing::Test {
 protected:
  HomePathTest() {
    mkdir((root / "Sysop").c_str(), 0755);
    for (const char* d : {"bbs d", "other", ".bbs", "bbs.d"}) mkdir((root / "Sysop/" + d).c_str(), 0755);
    test::WriteFile(root / "Sysop/bbs d/SFDOORS.DAT", test::DoorInfo({"1", "BBS D"}));
    test::WriteFile(root / "Sysop/other/sfdoors.dat", test::DoorInfo({"1", "OTHER"}));
    test::WriteFile(root / "Sysop/.bbs/SfDoors.Dat", test::DoorInfo({"1", "DOT"}));
    test::WriteFile(root / "Sysop/bbs.d/SFDOORS.DAT", test::DoorInfo({"1", "DOTTED"}));
    test::WriteFile(root / "Sysop/plain", "a file, not a directory");
  }

  // The caller's name read through a home path as the command tail gives it
  // (upper-cased), or the error number.
  std::string Read(const std::string& home_path) {
    DoorLines lines;
    FileTable files;
    const int error = ErrorOf([&] { ReadDoorLines(home_path, files, lines); });
    return error ? "error " + std::to_string(error) : lines.entry(2);
  }

  std::string Upper(std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
  }

  test::TempDir root;
};

TEST_F(HomePathTest, FindsTheFileWhateverTheCaseAndSeparators) {
  const std::string top = Upper(root.path());
  struct Case {
    std::string home_path;
    std::string result;
  };
  const std::vector<Case> cases = {
      {top + "/SYSOP/BBS D\\", "BBS D"},    // blanks inside a path
      {top + "/SYSOP/BBS D/\\", "BBS D"},   // a trailing separator
      {top + "\\SYSOP\\OTHER\\", "OTHER"},  // backslashes, lower-case file
      {top + "//SYSOP///OTHER\\", "OTHER"},
      {top + "/SYSOP/.BBS\\", "DOT"},  // dot directories are ordinary
      {top + "/SYSOP/BBS.D\\", "DOTTED"},
      {top + "/SYSOP/MISSING\\", "error 76"},  // a missing directory
      {top + "/SYSOP/PLAIN/X\\", "error 76"},  // a file where a directory goes
      {top + "/SYSOP\\", "error 53"},          // the directory is there, the file is not
      {"C:\\BBS\\", "error 68"},
      {"c:/bbs\\", "error 68"},
      {top + "/SYSOP/BB*\\", "error 64"},
      {top + "/SYSOP/B?S\\", "error 64"},
      {"\t\\", "error 64"},
      {top + "/" + std::string(256, 'A') + "\\", "error 64"},
      {top + std::string(4096, '/') + "\\", "error 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home_path.substr(0, 120));
    EXPECT_EQ(Read(c.home_path), c.result);
  }
}

TEST_F(HomePathTest, RelativePathsStartFromTheCurrentDirectory) {
  test::InDirectory here(root / "Sysop/other");
  EXPECT_EQ(Read("..\\BBS D\\"), "BBS D");
  EXPECT_EQ(Read("\\"), "error 53");  // the root has none
  EXPECT_EQ(Read(".\\"), "OTHER");
}

// Of several spellings of the file the newest is read; on a tie the exact
// spelling, then the first in byte order.  Directories take the exact
// spelling, then the first in byte order, whatever their times.
TEST_F(HomePathTest, NewestSpellingOfTheFileExactSpellingOfADirectory) {
  const std::string multi = root / "Sysop/multi";
  mkdir(multi.c_str(), 0755);
  auto write = [&](const std::string& name, const std::string& caller, time_t seconds) {
    test::WriteFile(multi + "/" + name, test::DoorInfo({"1", caller}));
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, (multi + "/" + name).c_str(), times, 0);
  };
  const std::string home = Upper(multi) + "\\";
  write("sfdoors.dat", "LOWER", 2000);
  write("SfDoors.dat", "MIXED", 2000);
  EXPECT_EQ(Read(home), "MIXED") << "a tie: first in byte order, 'S' < 's'";
  write("SFDOORS.DAT", "EXACT", 2000);
  EXPECT_EQ(Read(home), "EXACT") << "a tie: the exact spelling";
  write("sfdoors.dat", "LOWER", 3000);
  EXPECT_EQ(Read(home), "LOWER") << "the newest";

  mkdir((root / "Sysop/MULTI").c_str(), 0755);
  mkdir((root / "Sysop/Multi").c_str(), 0755);
  test::WriteFile(root / "Sysop/Multi/SFDOORS.DAT", test::DoorInfo({"1", "DIRECTORY M"}));
  EXPECT_EQ(Read(Upper(root.path()) + "/SYSOP/MULTI\\"), "error 53") << "the exact directory, empty";
  EXPECT_EQ(Read(Upper(root.path()) + "/SYSOP/MULTi\\"), "error 53") << "then MULTI, first in byte order";
}

TEST_F(HomePathTest, NamesInTheCurrentDirectory) {
  test::InDirectory here(root / "Sysop/other");
  EXPECT_EQ(NameInCurrentDirectory("SFDOORS.DAT"), "sfdoors.dat");
  EXPECT_EQ(NameInCurrentDirectory("PAXLOR.ERR"), "PAXLOR.ERR");
}

}  // namespace
}  // namespace paxlor
