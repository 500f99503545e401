/*
 * Checks the file table on real files in a scratch directory: locks held by other processes, the
 * gathering of writes, the place where an append lands, and the numbers that refused opens give. A
 * file is opened under a number for one purpose, written, and closed, and the close brings the
 * remaining bytes to the disk. ErrorOf turns a raised error into its number, with 0 for none, so
 * refusals and successes are checked alike. The last test needs no files and calls the functions
 * that map errno values directly.
 */
#include "files/file_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/paths.h"
#include "platform/posix/system_errors.h"
#include "support/files.h"
#include "support/raises.h"

namespace paxlor {
namespace {

using test::ErrorOf;

// Steps for files a test opens; which ones does not matter here.
constexpr FileSteps kSteps{Step::kOpenErrorLog, Step::kTransferErrorLog, Step::kCloseErrorLog,
                           Step::kFindAppendPosition};

// Another process holds a lock on `path` until the object goes away.
class LockHolder {
 public:
  // Returns only when the child has reported through the pipe that it is past its flock call.
  // Without that wait the test could try its open before the lock is there.
  LockHolder(const std::string& path, int operation) {
    int ready[2];
    if (pipe(ready) != 0) std::abort();
    child_ = fork();
    if (child_ == 0) {
      const int fd = open(path.c_str(), O_RDONLY);
      flock(fd, operation);
      char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      // A flock lock lasts as long as the open file behind it, so the child has to stay alive
      // without doing anything.
      pause();
      // _exit, not exit: the child is a copy of the test process and must not run its exit
      // handlers or flush its buffers.
      _exit(0);
    }
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1) std::abort();
    close(ready[0]);
    close(ready[1]);
  }
  ~LockHolder() {
    // The kernel closes the child's descriptor as it dies, which drops the lock; waiting for the
    // child makes sure that has happened before the test goes on.
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  // A copy would kill and wait for the same process a second time.
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  pid_t child_;
};

class FileTableTest : public ::testing::Test {
 protected:
  // A short wait keeps the tests of refused locks quick, yet is long enough to measure.
  FileTableTest() : here(dir.path()) { files.set_lock_wait(std::chrono::milliseconds(50)); }
  // Reads the log only after Close, because a short line stays in the table's buffer until then.
  std::string Append(const std::string& line) {
    files.Open(3, "PAXLOR.ERR", OpenPurpose::kAppending, kSteps);
    files.Write(3, line);
    files.Close(3);
    return test::ReadFile("PAXLOR.ERR");
  }
  // The order of these members counts: `here` is built from the path of `dir`, and destruction
  // runs backwards, so the directory is removed last.
  test::TempDir dir;
  test::InDirectory here;
  FileTable files;
};

TEST_F(FileTableTest, LocksOfOtherProcessesGive70AfterTheWait) {
  test::WriteFile("SFDOORS.DAT", "x\r\n");
  test::WriteFile("DOORFILE.SR", "old");
  {
    LockHolder reader("SFDOORS.DAT", LOCK_SH);
    EXPECT_EQ(ErrorOf([&] { files.Open(1, "SFDOORS.DAT", OpenPurpose::kReading, kSteps); }), 0)
        << "readers share";
    // Frees number 1, which the next block opens again.
    files.CloseAll();
  }
  {
    LockHolder writer("SFDOORS.DAT", LOCK_EX);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] { files.Open(1, "SFDOORS.DAT", OpenPurpose::kReading, kSteps); }), 70);
    // The lower bound is the wait set in the fixture: the open must keep trying that long before
    // it gives up.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_FALSE(files.IsOpen(1));
  }
  // Writing and appending are refused even by a shared lock, unlike reading. The old content must
  // survive, so nothing may be cut before the lock is held.
  for (const char* name : {"DOORFILE.SR", "PAXLOR.ERR"}) {
    test::WriteFile(name, "old");
    LockHolder other(name, LOCK_SH);
    const int error = ErrorOf([&] {
      if (std::string(name) == "PAXLOR.ERR")
        files.Open(3, name, OpenPurpose::kAppending, kSteps);
      else
        files.Open(2, name, OpenPurpose::kWriting, kSteps);
    });
    EXPECT_EQ(error, 70) << name;
    EXPECT_EQ(test::ReadFile(name), "old");
  }
}

TEST_F(FileTableTest, WritesGatherIn512ByteTransfers) {
  files.Open(2, "out", OpenPurpose::kWriting, kSteps);
  // Fills the file behind the table's back once it is open, so that each later look shows which
  // bytes the table has transferred.
  test::WriteFile("out", std::string(1000, 'o'));
  files.Write(2, std::string(512, 'a'));
  EXPECT_EQ(test::ReadFile("out").size(), 1000u) << "nothing has gone to the disk yet";
  // The 513th byte does not fit in the buffer and pushes out the 512 before it. The "o" that
  // follows them on disk shows that the b is still held and the file not yet cut.
  files.Write(2, "b");
  EXPECT_EQ(test::ReadFile("out").substr(0, 513), std::string(512, 'a') + "o") << "one transfer of 512";
  files.Close(2);
  EXPECT_EQ(test::ReadFile("out"), std::string(512, 'a') + "b") << "nothing of the older file is left";
  files.Open(2, "out", OpenPurpose::kWriting, kSteps);
  files.Close(2);
  EXPECT_EQ(test::ReadFile("out"), "") << "opened and closed: empty";
}

// Byte 26 is an old end-of-file mark, and the new line starts on the first one found near the end.
// It overwrites and does not insert: the five bytes of NEW and its line end replace the mark and
// "olde", leaving "r tail!".
TEST_F(FileTableTest, AppendPositions) {
  const std::string line = "NEW\r\n";
  struct Case {
    std::string name;
    std::string before;
    std::string after;
  };
  // Longer than the 128 bytes searched at the end, so the mark before it goes unseen and the line
  // is added after the tail.
  const std::string far_tail(200, 't');
  const std::vector<Case> cases = {
      {"empty log", "", "NEW\r\n"},
      {"plain log", "OLD\r\n", "OLD\r\nNEW\r\n"},
      {"final byte 26", "OLD\r\n\x1a", "OLD\r\nNEW\r\n"},
      {"inner byte 26, longer tail stays",
       "OLD\r\n\x1a"
       "older tail!",
       "OLD\r\nNEW\r\nr tail!"},
      {"byte 26 more than 128 back", "OLD\x1a" + far_tail, "OLD\x1a" + far_tail + "NEW\r\n"},
      {"first of two byte 26",
       "A\x1a"
       "B\x1a"
       "C",
       "ANEW\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile("PAXLOR.ERR", c.before);
    EXPECT_EQ(Append(line), c.after);
  }
  unlink("PAXLOR.ERR");
  EXPECT_EQ(Append(line), "NEW\r\n") << "no log: created";
  EXPECT_EQ(Append("TWO\r\n"), "NEW\r\nTWO\r\n") << "two runs in order";
}

TEST_F(FileTableTest, TheLogInAnyCaseAndItsRefusals) {
  test::WriteFile("PAXLOR.ERR", "");
  // Root may write a file whatever its mode, so the refusal has to come from looking at the mode
  // itself.
  chmod("PAXLOR.ERR", 0444);
  EXPECT_EQ(ErrorOf([&] { files.Open(3, "PAXLOR.ERR", OpenPurpose::kAppending, kSteps); }), 75)
      << "read-only, for root too";
  unlink("PAXLOR.ERR");
  mkdir("PAXLOR.ERR", 0755);
  EXPECT_EQ(ErrorOf([&] { files.Open(3, "PAXLOR.ERR", OpenPurpose::kAppending, kSteps); }), 75)
      << "a directory";
  EXPECT_FALSE(files.IsOpen(3));
}

// A number out of range, or one in use, is refused before anything is
// made or locked: the old table created the file first, then gave 55.
TEST_F(FileTableTest, ATakenNumberMakesNoFile) {
  files.Open(2, "DOORFILE.SR", OpenPurpose::kWriting, kSteps);
  EXPECT_EQ(ErrorOf([&] { files.Open(2, "DOOR.SYS", OpenPurpose::kWriting, kSteps); }), 55);
  // 256 and 0 are out of range and give 52, not the 55 of a number in use.
  EXPECT_EQ(ErrorOf([&] { files.Open(256, "CHAIN.TXT", OpenPurpose::kWriting, kSteps); }), 52);
  EXPECT_EQ(ErrorOf([&] { files.Open(0, "CHAIN.TXT", OpenPurpose::kWriting, kSteps); }), 52);
  EXPECT_FALSE(test::Exists("DOOR.SYS"));
  EXPECT_FALSE(test::Exists("CHAIN.TXT"));
  // Nor is the file locked: another table opens it at once.
  files.Close(2);
  // This time the file exists, so the refused open could have locked it without creating anything.
  test::WriteFile("DOOR.SYS", "");
  files.Open(2, "DOORFILE.SR", OpenPurpose::kWriting, kSteps);
  EXPECT_EQ(ErrorOf([&] { files.Open(2, "DOOR.SYS", OpenPurpose::kWriting, kSteps); }), 55);
  FileTable other;
  // With no wait, a lock left behind by the refused open would show at once as 70.
  other.set_lock_wait(std::chrono::milliseconds(0));
  EXPECT_EQ(ErrorOf([&] { other.Open(1, "DOOR.SYS", OpenPurpose::kWriting, kSteps); }), 0);
  other.CloseAllQuietly();
  files.CloseAllQuietly();
}

// What each refusal of an open gives, by what the file was opened for:
// limits are 67, what is no regular file is 75, and nothing that exists is
// ever "not found".
TEST(OpenErrorNumberTest, RefusalsAndTheirNumbers) {
  struct Case {
    int error;
    // One errno may need three numbers: ENOENT is 53 for reading, 67 for writing and 75 for
    // appending.
    int reading, writing, appending;
  };
  const std::vector<Case> cases = {
      {ENOENT, 53, 67, 75},      {ENOTDIR, 76, 76, 76}, {ELOOP, 76, 76, 76},      {EMFILE, 67, 67, 67},
      {ENFILE, 67, 67, 67},      {ENOSPC, 53, 67, 67},  {EACCES, 75, 75, 75},     {EISDIR, 75, 75, 75},
      {ENXIO, 75, 75, 75},       {ENODEV, 75, 75, 75},  {EOPNOTSUPP, 75, 75, 75}, {EOVERFLOW, 75, 75, 75},
      {EWOULDBLOCK, 70, 70, 70}, {EROFS, 70, 70, 70},   {EIO, 57, 57, 57},        {ENAMETOOLONG, 64, 64, 64},
      {ENOMEM, 7, 7, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenErrorNumber(c.error, OpenPurpose::kReading), c.reading) << c.error;
    EXPECT_EQ(OpenErrorNumber(c.error, OpenPurpose::kWriting), c.writing) << c.error;
    EXPECT_EQ(OpenErrorNumber(c.error, OpenPurpose::kAppending), c.appending) << c.error;
  }
  // A missing directory is 76, where a missing file opened for reading is 53.
  const std::vector<std::pair<int, int>> directories = {
      {ENOENT, 76}, {ENOTDIR, 76}, {EACCES, 75},    {EMFILE, 67},       {ENFILE, 67},
      {ENOMEM, 7},  {EIO, 57},     {EOVERFLOW, 75}, {ENAMETOOLONG, 64},
  };
  for (const auto& [error, number] : directories) EXPECT_EQ(DirectoryErrorNumber(error), number) << error;
  // A read: another program's lock 70, a device fault 57, any other 75, as
  // on Windows.
  const std::vector<std::pair<int, int>> reads = {{EWOULDBLOCK, 70}, {EIO, 57}, {EACCES, 75}, {EISDIR, 75}};
  for (const auto& [error, number] : reads) EXPECT_EQ(ReadErrorNumber(error), number) << error;
}

}  // namespace
}  // namespace paxlor
