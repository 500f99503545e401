// The helpers and fixtures of the --check runs,
// shared by the portable runs and the POSIX-only ones.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/pty_screen.h"
#include "support/report_values.h"

namespace paxlor {
namespace {

using test::ReadFile;
using test::RunRedirected;
using test::Value;
using test::WindowsPath;
using test::WriteFile;

// Every file under `root`, with what a change to it would change.
using Snapshot = std::map<std::string, std::tuple<std::string, ino_t, off_t, std::int64_t, std::int64_t>>;

// Two snapshots compare equal only if the same paths exist with the same contents and metadata.
// The inode shows a file replaced by an identical copy, and the change time shows a chmod, which
// leaves the modification time alone. The root directory itself gets no entry.
inline Snapshot Take(const std::string& root) {
  Snapshot snapshot;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat st {};
    // lstat describes a symbolic link itself, not what it points to.
    lstat(entry.path().c_str(), &st);
    // Only regular files are read. Directories still count through their times, so a file created
    // and removed again in a subdirectory shows up there.
    const std::string contents = S_ISREG(st.st_mode) ? ReadFile(entry.path()) : "";
    snapshot[entry.path()] = {contents, st.st_ino, st.st_size,
                              st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
                              st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
  }
  return snapshot;
}

// The seven lines a report says DOORFILE.SR gets, as the file holds them.
inline std::string DoorFileOf(const std::string& report) {
  std::string file;
  for (int n = 1; n <= 7; ++n) {
    const std::string value = Value(report, "line-" + std::to_string(n));
    // The last match is taken, so a quote inside the text doesn't cut it short. For `"AB" CR LF,
    // x` the match is at 3, and substr(1, 2) gives AB.
    const std::size_t end = value.rfind("\" CR LF, ");  // "text" CR LF, where from
    // One line that doesn't parse empties the whole result, so a partial file is never compared.
    if (end == std::string::npos) return "";
    file += value.substr(1, end - 1) + "\r\n";
  }
  return file;
}

// One starting state of the disk. `make` runs with `node` already created under `root`, and what
// it returns becomes the program's argument.
struct Setup {
  std::string name;
  std::function<std::string(const std::string& root)> make;  // returns the tail
};

// GoogleTest finds this by argument-dependent lookup and names the case by it; otherwise it would
// dump the object's bytes.
inline void PrintTo(const Setup& setup, std::ostream* out) { *out << setup.name; }

// Returns the directory, whereas Writer returns the path of the file itself.
inline std::string Home(const std::string& root, const std::vector<std::string>& fields, int count = 32) {
  mkdir((root + "/bbs").c_str(), 0755);
  WriteFile(root + "/bbs/SFDOORS.DAT", test::DoorInfo(fields, count));
  return root + "/bbs";
}

inline std::string Writer(const std::string& root, const std::string& fixture, const std::string& file) {
  mkdir((root + "/drop").c_str(), 0755);
  std::filesystem::copy_file(std::string(PAXLOR_DROPFILES) + "/" + fixture + "/" + file,
                             root + "/drop/" + file);
  return root + "/drop/" + file;
}

const std::vector<Setup> kSetups = {
    {"good_home", [](const std::string& root) { return Home(root, test::TypicalCaller()); }},
    {"missing_file",
     [](const std::string& root) {
       mkdir((root + "/bbs").c_str(), 0755);
       return root + "/bbs";
     }},
    {"missing_directory", [](const std::string& root) { return root + "/nowhere"; }},
    {"short_file", [](const std::string& root) { return Home(root, test::TypicalCaller(), 31); }},
    {"two_spellings",
     [](const std::string& root) {
       const std::string home = Home(root, test::TypicalCaller());
       std::vector<std::string> newer = test::TypicalCaller();
       newer[1] = "NEWER CALLER";
       WriteFile(home + "/sfdoors.dat", test::DoorInfo(newer));
       // A fixed time in 2001 makes the upper-case file clearly the older one; two writes in a row
       // could otherwise carry nearly the same time.
       const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
       utimensat(AT_FDCWD, (home + "/SFDOORS.DAT").c_str(), past, 0);
       return home;
     }},
    {"read_only_door_file",
     [](const std::string& root) {
       WriteFile(root + "/node/DOORFILE.SR", "old\r\n");
       // Root ignores these mode bits, but the test still holds, since it compares the check with
       // a real run and not with a fixed status.
       chmod((root + "/node/DOORFILE.SR").c_str(), 0444);
       return Home(root, test::TypicalCaller());
     }},
    {"read_only_log",
     [](const std::string& root) {
       WriteFile(root + "/node/PAXLOR.ERR", "");
       chmod((root + "/node/PAXLOR.ERR").c_str(), 0444);
       return root + "/nowhere";
     }},
    {"door_sys", [](const std::string& root) { return Writer(root, "enigma-door-sys", "DOOR.SYS"); }},
    {"door32_sys", [](const std::string& root) { return Writer(root, "mystic-door32-sys", "door32.sys"); }},
    {"dorinfo_def",
     [](const std::string& root) { return Writer(root, "synchronet-dorinfo-def", "DORINFO3.DEF"); }},
    {"chain_txt", [](const std::string& root) { return Writer(root, "wwiv-chain-txt", "chain.txt"); }},
    {"callinfo_bbs",
     [](const std::string& root) { return Writer(root, "synchronet-callinfo-bbs", "CALLINFO.BBS"); }},
    {"other_name",
     [](const std::string& root) {
       WriteFile(root + "/notes.txt", "x\r\n");
       return root + "/notes.txt";
     }},
    {"file_as_directory",
     [](const std::string& root) { return Writer(root, "mystic-door32-sys", "door32.sys") + "/"; }},
    {"hard_link_in_shared_node",
     [](const std::string& root) {
       const std::string home = Home(root, test::TypicalCaller());
       WriteFile(root + "/victim", "victim\n");
       // Both names now share one inode, so writing in place through DOORFILE.SR would alter
       // `victim` too.
       link((root + "/victim").c_str(), (root + "/node/DOORFILE.SR").c_str());
       // chmod is needed because the umask filters the mode given to mkdir.
       chmod((root + "/node").c_str(), 0777);
       return home;
     }},
};

class CheckTest : public ::testing::TestWithParam<Setup> {};

// The check must go first: the real run may write to the same tree, and its results are then the
// measure of what the check foretold.
TEST_P(CheckTest, TellsWhatTheRunDoesAndChangesNothing) {
  test::TempDir root;
  mkdir((root / "node").c_str(), 0755);
  const std::string tail = GetParam().make(root.path());
  const Snapshot before = Take(root.path());
  test::ProcessLimits limits;
  limits.merge_stderr = true;
  const test::ProcessResult check = RunRedirected({"--check", tail}, root / "node", {}, limits);
  EXPECT_EQ(Take(root.path()), before) << "the check changed the disk\n" << check.output;
  EXPECT_LT(check.seconds, 1.5) << "no pause";

  const test::ProcessResult run = RunRedirected({tail}, root / "node");
  EXPECT_EQ(check.status, run.status) << check.output;
  EXPECT_EQ(Value(check.output, "status"), std::to_string(run.status));
  if (run.status == 0) {
    EXPECT_EQ(Value(check.output, "result"), "would convert");
    EXPECT_EQ(DoorFileOf(check.output), ReadFile(root / "node/DOORFILE.SR")) << check.output;
  } else if (run.status == 255) {
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(Value(check.output, "result").rfind("error ", 0), 0u) << check.output;
    EXPECT_EQ(run.output.find(Value(check.output, "fatal-report")), 2u) << "the report the run prints";
  } else {
    EXPECT_EQ(Value(check.output, "result"), "error " + std::to_string(run.status)) << check.output;
    const std::string screen = Value(check.output, "error-screen") + "\r\n\a";
    // Without this guard the unsigned subtraction below would wrap, and substr would throw.
    ASSERT_GE(run.output.size(), screen.size());
    EXPECT_EQ(run.output.substr(run.output.size() - screen.size()), screen)
        << "the error screen the run shows";
  }
}

// Another process holds a lock on `path` for `milliseconds` from the
// return.
inline pid_t HoldLock(const std::string& path, int milliseconds) {
  // The pipe makes the parent wait until the child has the lock. The caller has to reap the
  // returned pid.
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    // _exit skips the exit handlers and stdio buffers inherited from the test process.
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    if (write(ready[1], "!", 1) != 1) _exit(1);
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
    // The lock goes when the exit closes its last descriptor.
    _exit(0);
  }
  // With the parent's write end closed, a child that dies early gives end of file here, not an
  // endless wait.
  close(ready[1]);
  char byte = 0;
  if (read(ready[0], &byte, 1) != 1) ADD_FAILURE() << "no lock on " << path;
  close(ready[0]);
  return holder;
}

}  // namespace
}  // namespace paxlor
