/*
 * Turns 32 numbered caller entries into DOORFILE.SR and checks the resulting bytes, the other
 * spellings of the name, refused opens and permissions. A test may alter the fixture's entries or
 * the directory, then calls Write, which plans, forms and writes the file in that order and hands
 * back an error number, 0 for none. File names are relative, so the outcome depends on the current
 * directory. The spellings are separate files only on a case-sensitive file system.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "dropfiles/door_lines.h"
#include "dropfiles/reading.h"
#include "dropfiles/writing.h"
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
    return ErrorOf([&] {
      PlannedFile file = NameFile("DOORFILE.SR");
      FormFile(file, ReadCaller(DropFormat::kSfdoorsDat, lines.lines(), "SFDOORS.DAT"), {});
      WritePlannedFile(file, files);
    });
  }

  // Must stay above here, which is built from its path: members are initialised in the order they
  // are declared.
  test::TempDir dir;
  test::InDirectory here;
  FileTable files;
  DoorLines lines;
};

TEST_F(DoorFileTest, WritesTheSevenLines) {
  ASSERT_EQ(Write(), 0);
  EXPECT_EQ(test::ReadFile("DOORFILE.SR"), "A CALLER\r\n1\r\n1\r\n24\r\n300\r\n2\r\n57\r\n");
  EXPECT_FALSE(files.IsOpen(kDoorFileNumber));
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

// The new content is 624 bytes against 5000 old ones, so any left-over tail would break the
// comparison. Control bytes pass through, and an empty entry still gets its line end.
TEST_F(DoorFileTest, ReplacesALongerFileAndWritesLongLinesWhole) {
  test::WriteFile("DOORFILE.SR", std::string(5000, 'o'));
  lines.entry(2) = std::string(600, 'N') + "\x1a\x07";
  lines.entry(7) = "";
  ASSERT_EQ(Write(), 0);
  const std::string expected = lines.entry(2) + "\r\n1\r\n1\r\n24\r\n300\r\n2\r\n\r\n";
  EXPECT_EQ(test::ReadFile("DOORFILE.SR"), expected);
}

// Every spelling a door may be set up for holds the current caller
// afterwards; what is no regular file is left alone.
TEST_F(DoorFileTest, EverySpellingGetsTheNewCaller) {
  const std::string written = "A CALLER\r\n1\r\n1\r\n24\r\n300\r\n2\r\n57\r\n";
  struct Case {
    std::string name;
    std::vector<std::string> files;      // old callers' drop files
    std::vector<std::string> updated;    // what holds the new caller afterwards
    std::vector<std::string> untouched;  // what still holds its old bytes
  };
  // DOORFILE.SR is expected in every case, even where only another spelling existed before.
  const std::vector<Case> cases = {
      {"none yet", {}, {"DOORFILE.SR"}, {}},
      {"lower case only", {"doorfile.sr"}, {"DOORFILE.SR", "doorfile.sr"}, {}},
      {"both", {"DOORFILE.SR", "doorfile.sr"}, {"DOORFILE.SR", "doorfile.sr"}, {}},
      {"three", {"Doorfile.Sr", "doorfile.sr"}, {"DOORFILE.SR", "Doorfile.Sr", "doorfile.sr"}, {}},
      {"other names", {"DOORFILE.SR.bak", "DOORFILE"}, {"DOORFILE.SR"}, {"DOORFILE.SR.bak", "DOORFILE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir node;
    test::InDirectory in_node(node.path());
    for (const std::string& name : c.files) test::WriteFile(name, "OLD CALLER\r\n");
    ASSERT_EQ(Write(), 0);
    for (const std::string& name : c.updated) EXPECT_EQ(test::ReadFile(name), written) << name;
    for (const std::string& name : c.untouched) EXPECT_EQ(test::ReadFile(name), "OLD CALLER\r\n") << name;
  }

  // A link is followed to the file it names; a directory or a FIFO under
  // another spelling is no drop file and stays as it is.
  test::WriteFile("caller.txt", "OLD CALLER\r\n");
  ASSERT_EQ(symlink("caller.txt", "doorfile.sr"), 0);
  mkdir("DoorFile.SR", 0755);
  // A plain write-only open of a FIFO without a reader blocks, so a Write that tried it could hang
  // here instead of failing.
  ASSERT_EQ(mkfifo("doorFILE.sr", 0644), 0);
  ASSERT_EQ(Write(), 0);
  EXPECT_EQ(test::ReadFile("caller.txt"), written);
  EXPECT_EQ(test::ReadFile("DOORFILE.SR"), written);
}

TEST_F(DoorFileTest, RefusedOpensGive75) {
  test::WriteFile("DOORFILE.SR", "kept");
  chmod("DOORFILE.SR", 0444);  // read-only, for root too
  EXPECT_EQ(Write(), 75);
  EXPECT_EQ(test::ReadFile("DOORFILE.SR"), "kept");
  unlink("DOORFILE.SR");
  // Under the exact name a directory is an error, unlike one under another spelling, which is
  // passed over.
  mkdir("DOORFILE.SR", 0755);
  EXPECT_EQ(Write(), 75);
  EXPECT_FALSE(files.IsOpen(kDoorFileNumber));
}

TEST_F(DoorFileTest, NewFilesTakeTheUmask) {
  const mode_t old = umask(027);
  ASSERT_EQ(Write(), 0);
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat("DOORFILE.SR", &st), 0);
  // The mask keeps the permission bits alone; 0666 without the bits of 027 is 0640.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace paxlor
