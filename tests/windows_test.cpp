// The Win32 twin's own rules: Windows' errors as the numbers their Linux
// twins give, device names, and the name check of a Windows path.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "errors/numbered_error.h"
#include "platform/paths.h"
#include "platform/win32/system_errors.h"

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

}  // namespace
}  // namespace paxlor
