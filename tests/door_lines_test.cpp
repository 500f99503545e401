/*
 * Checks how raw bytes become text lines and how 32 such lines fill a DoorLines. ReadLines puts
 * bytes in a temporary file and draws lines one by one until an error or a limit, while Read
 * leaves the opening of SFDOORS.DAT to ReadDoorLines. Both turn a raised error into a number, 0
 * for none, and lines read before the error are kept. Tests that reuse one file table close it
 * between reads.
 */
#include "dropfiles/door_lines.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/files.h"
#include "support/raises.h"

namespace paxlor {
namespace {

using test::ErrorOf;

// Reads the lines of `bytes` as a door information file would be read:
// until the file ends (error 62) or `limit` lines.
struct Reading {
  std::vector<std::string> lines;
  int error = 0;
};

// A line is stored only once ReadTextLine has returned, so an error leaves the lines before it in
// place. Reaching the limit ends the loop with error 0.
Reading ReadLines(const std::string& bytes, int limit = 40) {
  test::TempDir dir;
  test::WriteFile(dir / "f", bytes);
  FileTable files;
  files.Open(kDoorInfoFile, dir / "f", OpenPurpose::kReading, kDoorInfoSteps);
  Reading reading;
  reading.error = ErrorOf([&] {
    while (static_cast<int>(reading.lines.size()) < limit) reading.lines.push_back(ReadTextLine(files, 1));
  });
  return reading;
}

TEST(ReadTextLineTest, LineEndsAndSpecialBytes) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // With 4095 letters the CR is the last byte of the first read and the LF the first of the
  // second. With 4094, the four NULs take offsets 4094 to 4097, two in each read. The string
  // holding a NUL needs its explicit length, or it would stop at A. The literal after byte 26 is
  // split because c is a hex digit and would join the escape.
  const std::vector<Case> cases = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"CR alone", "a\rb\r", {"a", "b"}},
      {"LF alone", "a\nb\n", {"a", "b"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"last line without an end", "a\r\nb", {"a", "b"}},
      {"empty lines", "\r\n\r\nx", {"", "", "x"}},
      {"NUL dropped", std::string("A\0B\r\n", 5), {"AB"}},
      {"blanks, case and high bytes kept", " True \x84\xE1\r\n", {" True \x84\xE1"}},
      {"byte 26 ends the file",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"byte 26 right after a CR", "a\r\x1a\nb", {"a"}},
      {"empty file", "", {}},
      // The file is read 4096 bytes at a time.
      {"CR LF split between two reads", std::string(4095, 'a') + "\r\nb", {std::string(4095, 'a'), "b"}},
      {"byte 26 first in a read", std::string(4096, 'a') + "\x1a\r\nb", {std::string(4096, 'a')}},
      {"NULs across two reads",
       std::string(4094, 'a') + std::string(4, '\0') + "b",
       {std::string(4094, 'a') + "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = ReadLines(c.bytes);
    EXPECT_EQ(reading.error, 62);
    std::vector<std::string> lines = reading.lines;
    EXPECT_EQ(lines, c.lines);
  }
}

// A line of exactly kMaxLineLength bytes is returned whole and reading goes on after it; one byte
// more raises error 5.
TEST(ReadTextLineTest, LongLinesEitherSideOfTheLimit) {
  const std::string longest(kMaxLineLength, 'x');
  Reading reading = ReadLines(longest + "\r\nnext\r\n");
  ASSERT_EQ(reading.lines.size(), 2u);
  EXPECT_EQ(reading.lines[0], longest);
  EXPECT_EQ(ReadLines(longest + "x\r\n").error, 5);
  EXPECT_EQ(ReadLines(std::string(300, 'y')).lines.at(0).size(), 300u);
}

class ReadDoorLinesTest : public ::testing::Test {
 protected:
  int Read(const std::string& bytes) {
    test::WriteFile(home / "SFDOORS.DAT", bytes);
    return ErrorOf([&] { ReadDoorLines(home.path() + "/", files, lines); });
  }
  test::TempDir home;
  FileTable files;
  DoorLines lines;
};

TEST_F(ReadDoorLinesTest, ReadsExactly32Lines) {
  struct Case {
    int count;
    std::string end;
    int error;
  };
  for (const Case& c : {Case{32, "\r\n", 0}, Case{31, "\r\n", 62}, Case{33, "\r\n", 0}, Case{40, "\n", 0},
                        Case{32, "\r", 0}}) {
    SCOPED_TRACE(c.count);
    // Without fresh lines, entry 32 of the case before would still be there when the 31-line case
    // expects it empty.
    lines = DoorLines();
    EXPECT_EQ(Read(test::DoorInfo(test::TypicalCaller(), c.count, c.end)), c.error);
    EXPECT_EQ(lines.entry(2), "JOHN DOE");
    EXPECT_EQ(lines.entry(31), "LINE 31");
    EXPECT_EQ(lines.entry(32), c.error ? "" : "LINE 32");
    files.CloseAll();
  }
}

TEST_F(ReadDoorLinesTest, AShortFileLeavesTheReaderOpenForTheTrap) {
  EXPECT_EQ(Read(test::DoorInfo({}, 31)), 62);
  EXPECT_TRUE(files.IsOpen(kDoorInfoFile));
  files.CloseAll();
  EXPECT_FALSE(files.IsOpen(kDoorInfoFile));
  EXPECT_EQ(Read(test::DoorInfo({}, 19) + "END\x1a" + test::DoorInfo({}, 20)), 62);
  EXPECT_EQ(lines.entry(20), "END");
}

TEST_F(ReadDoorLinesTest, AHugeTailIsNeverRead) {
  // 32 lines, then a tail no reader could hold: only a buffer's worth of it
  // is ever looked at.
  const std::string head = test::DoorInfo(test::TypicalCaller());
  test::WriteFile(home / "SFDOORS.DAT", head);
  {
    std::FILE* f = std::fopen((home / "SFDOORS.DAT").c_str(), "ab");
    ASSERT_EQ(std::fseek(f, 1L << 34, SEEK_SET), 0);  // sparse 16 GiB
    std::fputc('x', f);
    std::fclose(f);
  }
  // Called directly because Read would write the file anew and lose what was just appended.
  EXPECT_EQ(ErrorOf([&] { ReadDoorLines(home.path() + "/", files, lines); }), 0);
  EXPECT_EQ(lines.entry(32), "LINE 32");
}

}  // namespace
}  // namespace paxlor
