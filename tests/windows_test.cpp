// The Win32 twin's own rules: Windows' errors as the numbers their Linux
// twins give, device names, the name check of a Windows path, and the
// locks that keep nodes apart.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dropfiles/writing.h"
#include "errors/numbered_error.h"
#include "files/file_table.h"
#include "platform/paths.h"
#include "platform/win32/command_line.h"
#include "platform/win32/system_errors.h"
#include "support/raises.h"

namespace paxlor {
namespace {

TEST(WindowsErrorsTest, EachHasTheNumberItsLinuxTwinGives) {
  struct Case {
    DWORD error;
    int reading;  // the open of a file to read
    int writing;  // the open of a file to write
  };
  const std::vector<Case> cases = {
      {ERROR_FILE_NOT_FOUND, 53, 76},
      {ERROR_PATH_NOT_FOUND, 76, 76},
      {ERROR_BAD_NETPATH, 76, 76},
      {ERROR_BAD_NET_NAME, 76, 76},
      {ERROR_ACCESS_DENIED, 75, 75},
      {ERROR_SHARING_VIOLATION, 70, 70},
      {ERROR_LOCK_VIOLATION, 70, 70},
      {ERROR_WRITE_PROTECT, 70, 70},
      {ERROR_DISK_FULL, 61, 61},
      {ERROR_HANDLE_DISK_FULL, 61, 61},
      {ERROR_TOO_MANY_OPEN_FILES, 67, 67},
      {ERROR_INVALID_NAME, 64, 64},
      {ERROR_FILENAME_EXCED_RANGE, 64, 64},
      {ERROR_NOT_ENOUGH_MEMORY, 7, 7},
      {ERROR_CRC, 57, 57},  // any other I/O error
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenErrorNumber(c.error, OpenPurpose::kReading, "C:\\bbs\\DOOR.SYS"), c.reading) << c.error;
    EXPECT_EQ(OpenErrorNumber(c.error, OpenPurpose::kWriting, "C:\\node\\DOORFILE.SR"), c.writing) << c.error;
  }
  // A drive that does not exist, however the open put it.
  EXPECT_EQ(OpenErrorNumber(ERROR_PATH_NOT_FOUND, OpenPurpose::kReading, "Q:\\bbs\\DOOR.SYS"), 68);
  EXPECT_EQ(TransferErrorNumber(ERROR_DISK_FULL), 61);
  EXPECT_EQ(TransferErrorNumber(ERROR_HANDLE_DISK_FULL), 61);
  EXPECT_EQ(TransferErrorNumber(ERROR_WRITE_PROTECT), 70);
  EXPECT_EQ(TransferErrorNumber(ERROR_ACCESS_DENIED), 75);
  EXPECT_EQ(TransferErrorNumber(ERROR_CRC), 57);
  // A read: a sharing or lock violation 70, another refusal 75, a device
  // fault 57, as on Linux.
  EXPECT_EQ(ReadErrorNumber(ERROR_LOCK_VIOLATION), 70);
  EXPECT_EQ(ReadErrorNumber(ERROR_SHARING_VIOLATION), 70);
  EXPECT_EQ(ReadErrorNumber(ERROR_ACCESS_DENIED), 75);
  EXPECT_EQ(ReadErrorNumber(ERROR_CRC), 57);
  EXPECT_EQ(ReadErrorNumber(ERROR_READ_FAULT), 57);
}

TEST(WindowsPathsTest, DeviceNamesInEveryForm) {
  for (const char* device :
       {"CON", "prn", "Aux", "NUL", "COM0", "com9", "LPT1", "lpt0", "CONIN$", "conout$", "NUL.txt",
        "COM1.tar.gz", "LPT3 .x", "AUX. ", "NUL...", "COM\xB9", "LPT\xC2\xB3"})
    EXPECT_TRUE(IsDeviceName(device)) << device;
  for (const char* name : {"CONSOLE", "COM", "COM10", "LPT", "NULL", "DOOR.SYS", "xCON", "COM1x", ""})
    EXPECT_FALSE(IsDeviceName(name)) << name;
}

int NameCheckError(const std::string& path) {
  try {
    CheckFileName(path);
  } catch (const NumberedError& error) {
    return error.number();
  }
  return 0;
}

TEST(WindowsPathsTest, TheNameCheck) {
  struct Case {
    std::string path;
    int error;
  };
  const std::vector<Case> cases = {
      {"C:\\bbs\\node1", 0},
      {"C:/bbs/node1", 0},
      {"\\\\server\\share\\bbs", 0},
      {"\\\\?\\C:\\bbs", 0},
      {"bbs\\DOOR32.SYS", 0},
      {"Q:\\bbs", 68},  // no such drive
      {"C:\\bbs\\door.sys:stream", 64},
      {"C:\\bbs\\*.sys", 64},
      {"C:\\bbs\\a|b", 64},
      {"C:\\bbs\\a\"b", 64},
      {"C:\\bbs\\a\x01", 64},
      {"C:\\" + std::string(256, 'x'), 64},
      {"C:\\bbs\\NUL\\DOOR.SYS", 75},
      {"C:\\bbs\\com1.txt", 75},
  };
  for (const Case& c : cases) EXPECT_EQ(NameCheckError(c.path), c.error) << c.path;
}

TEST(WindowsPathsTest, TheLastPart) {
  EXPECT_EQ(LastComponent("C:\\bbs\\DOOR.SYS"), "DOOR.SYS");
  EXPECT_EQ(LastComponent("C:/bbs/door32.sys"), "door32.sys");
  EXPECT_EQ(LastComponent("C:DOOR.SYS"), "DOOR.SYS");
  EXPECT_EQ(LastComponent("C:\\bbs\\"), "");
  EXPECT_EQ(LastComponent("DOOR.SYS"), "DOOR.SYS");
}

// Another node's lock, held on a handle of its own as another process
// holds it: a writer waits for the lock, then gives 70; a reader shares a
// reader's lock.
class WindowsLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    path_ = std::string(temp) + "paxlor-lock-" + std::to_string(GetCurrentProcessId()) + ".SR";
    other_ = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    CloseHandle(other_);
    DeleteFileA(path_.c_str());
  }
  void Lock(bool exclusive) {
    OVERLAPPED whole{};
    ASSERT_TRUE(LockFileEx(other_, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, MAXDWORD, MAXDWORD, &whole));
  }
  void Unlock() {
    OVERLAPPED whole{};
    UnlockFileEx(other_, 0, MAXDWORD, MAXDWORD, &whole);
  }
  std::string path_;
  HANDLE other_ = INVALID_HANDLE_VALUE;
};

TEST_F(WindowsLocksTest, AWriterWaitsThenGives70) {
  Lock(true);
  FileTable files;
  files.set_lock_wait(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(test::ErrorOf([&] { files.Open(2, path_, OpenPurpose::kWriting, kDoorFileSteps); }), 70);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300)) << "after the wait";
  EXPECT_EQ(test::ErrorOf([&] { files.Open(2, path_, OpenPurpose::kReading, kDoorFileSteps); }), 70)
      << "nor is a file read while it is written";
  Unlock();
  EXPECT_EQ(test::ErrorOf([&] { files.Open(2, path_, OpenPurpose::kWriting, kDoorFileSteps); }), 0);
  files.CloseAllQuietly();
}

TEST_F(WindowsLocksTest, ReadersShareAndAWriterWaitsForThem) {
  Lock(false);
  FileTable files;
  files.set_lock_wait(std::chrono::milliseconds(100));
  EXPECT_EQ(test::ErrorOf([&] { files.Open(1, path_, OpenPurpose::kReading, kDoorFileSteps); }), 0);
  files.CloseAllQuietly();
  EXPECT_EQ(test::ErrorOf([&] { files.Open(2, path_, OpenPurpose::kAppending, kDoorFileSteps); }), 70);
  Unlock();
}

// --check's probe waits for another node's lock as the run does: it gets
// the lock once the other lets go within the wait, and tells how long it
// waited; one kept past the wait gives 70.
TEST_F(WindowsLocksTest, AProbeWaitsAsTheRunDoes) {
  Lock(true);
  FileTable files;
  std::thread other([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Unlock();
  });
  EXPECT_EQ(test::ErrorOf([&] { files.Probe(path_, OpenPurpose::kWriting, kDoorFileSteps); }), 0);
  other.join();
  EXPECT_GE(files.last_lock_wait(), std::chrono::milliseconds(200));
  Lock(true);
  files.set_lock_wait(std::chrono::milliseconds(200));
  EXPECT_EQ(test::ErrorOf([&] { files.Probe(path_, OpenPurpose::kWriting, kDoorFileSteps); }), 70);
  Unlock();
  EXPECT_EQ(test::ErrorOf([&] { files.Probe(path_, OpenPurpose::kWriting, kDoorFileSteps); }), 0);
  EXPECT_EQ(files.last_lock_wait().count(), 0) << "had at once";
}

// Another program that holds the file open without sharing it (a sharing
// violation) is waited out as a lock is, by the run and the probe, within
// the same wait; held past it, 70, with the whole wait told.
TEST_F(WindowsLocksTest, AnOpenWithoutSharingIsWaitedOut) {
  for (const bool probe : {false, true}) {
    SCOPED_TRACE(probe ? "probe" : "open");
    auto open = [&](FileTable& files) {
      return test::ErrorOf([&] {
        if (probe)
          files.Probe(path_, OpenPurpose::kWriting, kDoorFileSteps);
        else
          files.Open(2, path_, OpenPurpose::kWriting, kDoorFileSteps);
      });
    };
    CloseHandle(other_);  // the fixture's handle shares the file
    HANDLE unshared =
        CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(unshared, INVALID_HANDLE_VALUE);
    std::thread holder([&unshared] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      CloseHandle(unshared);
    });
    FileTable files;
    EXPECT_EQ(open(files), 0);
    holder.join();
    EXPECT_GE(files.last_lock_wait(), std::chrono::milliseconds(200));
    files.CloseAllQuietly();

    unshared =
        CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(unshared, INVALID_HANDLE_VALUE);
    files.set_lock_wait(std::chrono::milliseconds(200));
    EXPECT_EQ(open(files), 70);
    EXPECT_GE(files.last_lock_wait(), std::chrono::milliseconds(200)) << "the whole wait";
    CloseHandle(unshared);
    other_ = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other_, INVALID_HANDLE_VALUE);
  }
}

// The command line as hosts and door scripts write it: CommandLineToArgvW's
// rules, and a quoted home's closing backslash ("%~dp0") kept.
TEST(WindowsCommandLineTest, SplitsAsHostsWriteIt) {
  struct Case {
    std::wstring line;
    std::vector<std::wstring> arguments;  // after the program's name
  };
  const std::vector<Case> cases = {
      {LR"(paxlor.exe C:\BBS)", {LR"(C:\BBS)"}},
      {LR"("C:\Program Files\PAXLOR\paxlor.exe" "C:\My BBS\")", {LR"(C:\My BBS\)"}},
      {LR"(paxlor.exe "C:\BBS\" 3)", {LR"(C:\BBS\)", L"3"}},
      {LR"(paxlor.exe "C:\BBS\\")", {LR"(C:\BBS\)"}},
      {LR"(paxlor.exe C:\BBS\ 3)", {LR"(C:\BBS\)", L"3"}},
      {LR"(paxlor.exe --socket 1234 "D:\doors\node 1\door32.sys")",
       {L"--socket", L"1234", LR"(D:\doors\node 1\door32.sys)"}},
      {LR"(paxlor.exe "a\"b")", {LR"(a"b)"}},
      {LR"(paxlor.exe a\\\"b)", {LR"(a\"b)"}},
      {LR"(paxlor.exe "a""b c")", {LR"(a"b)", L"c"}},
      {LR"(paxlor.exe "" x)", {L"", L"x"}},
      {L"paxlor.exe \t C:\\BBS  ", {LR"(C:\BBS)"}},
      {L"paxlor.exe", {}},
  };
  for (const Case& c : cases) {
    const std::vector<std::wstring> split = SplitCommandLine(c.line);
    ASSERT_FALSE(split.empty());
    EXPECT_EQ(std::vector<std::wstring>(split.begin() + 1, split.end()), c.arguments)
        << std::string(c.line.begin(), c.line.end());
  }
}

// The name check counts in UTF-16 units, as Windows' calls take them: a
// part of 200 Cyrillic letters (400 bytes of UTF-8) passes, and so does a
// \\?\ path past MAX_PATH; without the prefix MAX_PATH holds.
TEST(WindowsPathsTest, LimitsInUtf16Units) {
  std::string cyrillic;
  for (int i = 0; i < 200; ++i) cyrillic += "\xD0\x96";
  EXPECT_NO_THROW(CheckFileName("C:\\bbs\\" + cyrillic));
  const std::string deep =
      "C:\\" + std::string(120, 'd') + "\\" + std::string(120, 'd') + "\\" + std::string(120, 'd');
  EXPECT_NO_THROW(CheckFileName("\\\\?\\" + deep));
  try {
    CheckFileName(deep);
    ADD_FAILURE() << "a path past MAX_PATH";
  } catch (const NumberedError& error) {
    EXPECT_EQ(error.number(), 64);
    EXPECT_NE(error.why().find("260"), std::string::npos) << error.why();
  }
}

}  // namespace
}  // namespace paxlor
