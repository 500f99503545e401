#include "doorfile/door_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "support/files.h"
#include "support/raises.h"

namespace paxlor {
namespace {

using test::ErrorOf;

class DoorFileTest : public ::testing::Test {
 protected:
  DoorFileTest() : here(dir.path()) {
    for (int n = 1; n <= 32; ++n) lines.entry(n) = "unused " + std::to_string(n);
    lines.entry(2) = "A CALLER";
    lines.entry(5) = "300";
    lines.entry(6) = "2";
    lines.entry(7) = "57";
    lines.entry(10) = "TRUE";
  }
  int Write() {
    return ErrorOf([&] { WriteDoorFile(lines, files); });
  }

  test::TempDir dir;
  test::InDirectory here;
  FileTable files;
  DoorLines lines;
};

TEST_F(DoorFileTest, WritesTheSevenLines) {
  ASSERT_EQ(Write(), 0);
  EXPECT_EQ(test::ReadFile("DOORFILE.SR"), "A CALLER\r\n1\r\n1\r\n24\r\n300\r\n2\r\n57\r\n");
  EXPECT_FALSE(files.IsOpen(FileTable::kDoorFile));
}

TEST_F(DoorFileTest, FlagAndBaudRateRules) {
  struct Case {
    std::string flag, baud, port;
    std::string line2, line5, line6;
  };
  const std::vector<Case> cases = {
      {"TRUE", "0", "3", "1", "0", "0"},           {"True", "00", "3", "0", "00", "3"},
      {"true", " 0", "3", "0", " 0", "3"},         {"TRUE ", "", "3", "0", "", "3"},
      {"", "19200", "COM2", "0", "19200", "COM2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("flag '" + c.flag + "' baud '" + c.baud + "'");
    lines.entry(10) = c.flag;
    lines.entry(5) = c.baud;
    lines.entry(6) = c.port;
    ASSERT_EQ(Write(), 0);
    EXPECT_EQ(test::ReadFile("DOORFILE.SR"),
              "A CALLER\r\n" + c.line2 + "\r\n1\r\n24\r\n" + c.line5 + "\r\n" + c.line6 + "\r\n57\r\n");
  }
}

TEST_F(DoorFileTest, ReplacesALongerFileAndWritesLongLinesWhole) {
  test::WriteFile("DOORFILE.SR", std::string(5000, 'o'));
  lines.entry(2) = std::string(600, 'N') + "\x1a\x07";
  lines.entry(7) = "";
  ASSERT_EQ(Write(), 0);
  const std::string expected = lines.entry(2) + "\r\n1\r\n1\r\n24\r\n300\r\n2\r\n\r\n";
  EXPECT_EQ(test::ReadFile("DOORFILE.SR"), expected);
}

TEST_F(DoorFileTest, ReusesTheNameInAnyLetterCase) {
  test::WriteFile("doorfile.sr", "old");
  ASSERT_EQ(Write(), 0);
  EXPECT_FALSE(test::Exists("DOORFILE.SR"));
  EXPECT_EQ(test::ReadFile("doorfile.sr").substr(0, 8), "A CALLER");
}

TEST_F(DoorFileTest, RefusedOpensGive75) {
  test::WriteFile("DOORFILE.SR", "kept");
  chmod("DOORFILE.SR", 0444);  // read-only, for root too
  EXPECT_EQ(Write(), 75);
  EXPECT_EQ(test::ReadFile("DOORFILE.SR"), "kept");
  unlink("DOORFILE.SR");
  mkdir("DOORFILE.SR", 0755);
  EXPECT_EQ(Write(), 75);
  EXPECT_FALSE(files.IsOpen(FileTable::kDoorFile));
}

TEST_F(DoorFileTest, NewFilesTakeTheUmask) {
  const mode_t old = umask(027);
  ASSERT_EQ(Write(), 0);
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat("DOORFILE.SR", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace paxlor
