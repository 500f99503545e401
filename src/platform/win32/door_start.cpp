/*
 * Finds a door's program file, starts it with CreateProcessW and waits until it ends. FindDoor
 * turns a name into a full path and notes whether it is a batch file; StartDoor takes a
 * DoorCommand holding such a program, has PrepareDoor set the environment and build the command
 * line, and returns the door's exit code. A console control handler is registered around the run.
 * It runs on a thread of its own, so the door's handles reach it through atomics, which must be
 * cleared before the handles are closed.
 */
#include "platform/door_start.h"

#include <windows.h>

#include <atomic>

#include "errors/numbered_error.h"
#include "platform/paths.h"
#include "platform/win32/command_line.h"
#include "platform/win32/door_process.h"
#include "platform/win32/system_errors.h"
#include "platform/win32/wide_text.h"

namespace paxlor {

namespace {

constexpr Step kStep = Step::kFindDoor;

// Compares ordinally, so the user's locale plays no part. The size test comes first, since the
// subtraction would otherwise point before the start of `text`.
bool EndsWithNoCase(std::wstring_view text, std::wstring_view end) {
  return text.size() >= end.size() &&
         CompareStringOrdinal(text.data() + text.size() - end.size(), static_cast<int>(end.size()),
                              end.data(), static_cast<int>(end.size()), TRUE) == CSTR_EQUAL;
}

// The separator is cut off too: "C:\door.exe" gives "C:", and FindDoor puts the backslash back
// when it joins folder and file.
std::wstring FolderOf(std::wstring path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

// The folders CreateProcessW looks in for a name without a folder, in its
// order: this program's own, the current one, the system's, the 16-bit
// system's, Windows', then PATH's.
std::vector<std::wstring> SearchFolders() {
  std::vector<std::wstring> folders;
  std::wstring own(MAX_PATH, L'\0');
  // A path that does not fit fills the buffer, and the call returns the buffer's size; so only a
  // smaller result is whole, and the buffer doubles (260, 520, ...) until it is.
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
    if (got == 0) break;
    if (got < own.size()) {
      own.resize(got);
      folders.push_back(FolderOf(own));
      break;
    }
    own.resize(own.size() * 2);
  }
  folders.emplace_back(L".");
  wchar_t system[MAX_PATH];
  UINT got = GetSystemDirectoryW(system, MAX_PATH);
  // A result of MAX_PATH or more is the size needed, not a path written, so that folder is left
  // out.
  if (got > 0 && got < MAX_PATH) folders.emplace_back(system, got);
  got = GetWindowsDirectoryW(system, MAX_PATH);
  if (got > 0 && got < MAX_PATH) {
    const std::wstring windows(system, got);
    folders.push_back(windows + L"\\System");
    folders.push_back(windows);
  }
  // This length counts the ending NUL; the second call's result does not, so the resize drops it.
  const DWORD length = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (length > 0) {
    std::wstring path(length, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), length));
    // For "A;;B" `at` goes 0, 2, 3 and then 5, past the size of 4, which ends the loop; the empty
    // entry in the middle is skipped.
    for (std::size_t at = 0; at <= path.size();) {
      std::size_t end = path.find(L';', at);
      if (end == std::wstring::npos) end = path.size();
      std::wstring folder = path.substr(at, end - at);
      if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
        folder = folder.substr(1, folder.size() - 2);
      if (!folder.empty()) folders.push_back(folder);
      at = end + 1;
    }
  }
  return folders;
}

// The door while it runs, and its job, for a close, a logoff or a
// shutdown.
std::atomic<HANDLE> g_door{nullptr};
std::atomic<HANDLE> g_job{nullptr};
// Whether the handler is registered: StartDoor calls WatchDoor twice, and it must be added once.
std::atomic<bool> g_watching{false};

// TRUE ends the handling of Ctrl-C and Ctrl-Break here, so the default handler does not end this
// program. FALSE passes the other events on once the door is ended with exit code 1.
BOOL WINAPI WhileTheDoorRuns(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  if (HANDLE job = g_job.load()) TerminateJobObject(job, 1);
  if (HANDLE door = g_door.load()) TerminateProcess(door, 1);
  return FALSE;
}

}  // namespace

DoorProgram FindDoor(const std::string& name) {
  if (name.empty()) Raise(53, kStep, "the door's name is empty");
  const std::wstring wide = Wide(name);
  // A ':' counts as well, so "C:door" names its place and is not searched for.
  const std::size_t part = wide.find_last_of(L"\\/:");
  const std::wstring last = part == std::wstring::npos ? wide : wide.substr(part + 1);
  // Only the last part is looked at for a dot: "v1.0\door" becomes "v1.0\door.exe", while
  // "run.bat" stays.
  const std::wstring file = last.find(L'.') == std::wstring::npos ? wide + L".exe" : wide;
  const bool given = part != std::wstring::npos;
  DoorProgram door;
  bool refused = false;
  // A name with a folder makes one pass, with the name itself as the candidate.
  for (const std::wstring& folder : given ? std::vector<std::wstring>{L""} : SearchFolders()) {
    const std::wstring candidate = given ? file : folder + L"\\" + file;
    const DWORD attributes = GetFileAttributesW(candidate.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    // A folder of that name does not end the search; it matters only if no later candidate is a
    // file, and then the error is 75 instead of 53.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      refused = true;
      continue;
    }
    door.path = AbsolutePath(Utf8(candidate));
    door.searched = !given;
    break;
  }
  if (door.path.empty()) {
    if (refused) Raise(75, kStep, "the door " + Utf8(file) + " is a folder, not a program");
    if (given) Raise(53, kStep, "the door is not there", Utf8(file));
    Raise(53, kStep,
          "no folder of the search (this program's, the current, the system's, PATH) holds the door " +
              Utf8(file));
  }
  door.batch = EndsWithNoCase(file, L".cmd") || EndsWithNoCase(file, L".bat");
  return door;
}

// Must run before the process is created, which copies the environment. Without a value the
// variable is removed, so one left from an earlier door is not inherited.
DoorProcess PrepareDoor(const DoorCommand& door) {
  if (door.bbsdev_drp)
    SetEnvironmentVariableW(L"BBSDEV_DRP", Wide(*door.bbsdev_drp).c_str());
  else
    SetEnvironmentVariableW(L"BBSDEV_DRP", nullptr);
  DoorProcess process;
  const std::wstring program = Wide(door.program.path);
  std::vector<std::wstring> arguments;
  for (const std::string& argument : door.arguments) arguments.push_back(Wide(argument));
  process.line = JoinCommandLine(program, arguments);
  // A batch file is left to CreateProcessW, which starts cmd.exe for it.
  if (!door.program.batch) process.program = program;
  return process;
}

// `error` is passed in because later system calls may replace the thread's last error. 75 stands
// for a program file this Windows cannot run.
void RaiseStartError(const DoorCommand& door, DWORD error) {
  const int number = error == ERROR_BAD_EXE_FORMAT || error == ERROR_EXE_MACHINE_TYPE_MISMATCH
                         ? 75
                         : OpenErrorNumber(error, OpenPurpose::kReading, door.program.path);
  Raise(number, Step::kStartDoor, "the door could not be started: " + SystemText(error), door.program.path);
}

void WatchDoor(HANDLE process, HANDLE job) {
  g_job.store(job);
  g_door.store(process);
  if (!g_watching.exchange(true)) SetConsoleCtrlHandler(WhileTheDoorRuns, TRUE);
}

void StopWatchingDoor() {
  g_door.store(nullptr);
  g_job.store(nullptr);
  if (g_watching.exchange(false)) SetConsoleCtrlHandler(WhileTheDoorRuns, FALSE);
}

int StartDoor(const DoorCommand& door) {
  DoorProcess process = PrepareDoor(door);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION started{};
  // Only what the host made inheritable (its standard handles, the
  // caller's socket) reaches the door: this program's own handles are not.
  WatchDoor();
  // CreateProcessW may write into the command line, so it gets the string's own buffer.
  if (!CreateProcessW(process.application(), process.line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &start, &started)) {
    // Read before StopWatchingDoor, whose system call could change it.
    const DWORD error = GetLastError();
    StopWatchingDoor();
    RaiseStartError(door, error);
  }
  CloseHandle(started.hThread);
  WatchDoor(started.hProcess);
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(started.hProcess, &code);
  // Comes before the CloseHandle, so that a handler called later finds no closed handle.
  StopWatchingDoor();
  CloseHandle(started.hProcess);
  // Codes above INT_MAX come out negative: 0xC0000005 is returned as -1073741819.
  return static_cast<int>(code);
}

}  // namespace paxlor
