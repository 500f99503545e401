// The helpers and fixtures of the drop file runs,
// shared by the portable runs and the POSIX-only ones.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/pty_screen.h"

namespace paxlor {
namespace {

using test::ReadFile;
using test::RunRedirected;
using test::WriteFile;

// One run over a file as some BBS package writes it: the folder and name of the input, and what
// the screen and the written drop file must then hold.
struct WriterCase {
  std::string fixture;  // a folder of tests/dropfiles holding the one file
  std::string file;
  // Spelled with a capital at the start of the name and of the extension whatever the case on
  // disk: DORINFO3.DEF reads Dorinfo3.Def, and door32.sys reads Door32.Sys.
  std::string reading;  // what the screen calls it
  // The whole expected text, not a part of it, so a changed line end or an extra line counts as a
  // difference.
  std::string drop_file;
};

// Builds the seven lines of the written drop file, each ended by CR LF: name, ANSI flag, the fixed
// 1 and 24, baud, port, minutes. Drop("jcaller", true, "38400", "1", "45") gives jcaller, 1, 1,
// 24, 38400, 1, 45. Minutes are text because some rows expect words such as GR there.
inline std::string Drop(const std::string& name, bool ansi, const std::string& baud, const std::string& port,
                        const std::string& minutes) {
  // A baud of "0" marks a local caller, whose port line is then 0 whatever `port` says; the
  // argument counts only for other rates.
  const bool local = baud == "0";
  return name + "\r\n" + (ansi ? "1" : "0") + "\r\n1\r\n24\r\n" + baud + "\r\n" + (local ? "0" : port) +
         "\r\n" + minutes + "\r\n";
}

// The unnamed namespace gives each source that includes this header its own copy, built before
// main runs. Minutes are expected just as the input gives them, even when too large: 2640 is 44
// times 60, and the envy dorinfo row has 15300 where the other envy rows have 255.
const std::vector<WriterCase> kWriters = {
    {"synchronet-sfdoors-dat", "SFDOORS.DAT", "Sfdoors.Dat", Drop("jcaller", true, "38400", "1", "45")},
    {"synchronet-door-sys-remote", "DOOR.SYS", "Door.Sys", Drop("Jane Caller", true, "38400", "1", "45")},
    {"synchronet-door-sys-local-dos", "DOOR.SYS", "Door.Sys", Drop("Jane Caller", true, "0", "0", "45")},
    {"synchronet-door-sys-31", "DOOR.SYS", "Door.Sys", Drop("Jane Caller", true, "38400", "1", "45")},
    // Every stdio door gets comm type 0, which this format calls local.
    {"synchronet-door32-sys", "DOOR32.SYS", "Door32.Sys", Drop("jcaller", true, "0", "0", "45")},
    {"synchronet-dorinfo-def", "DORINFO3.DEF", "Dorinfo3.Def", Drop("JCALLER", true, "38400", "1", "45")},
    {"synchronet-dorinfo-def-local", "dorinfo1.def", "Dorinfo1.Def",
     Drop("JANE CALLER", true, "0", "0", "45")},
    {"synchronet-chain-txt", "CHAIN.TXT", "Chain.Txt", Drop("JCALLER", true, "38400", "1", "45")},
    {"synchronet-callinfo-bbs", "CALLINFO.BBS", "Callinfo.Bbs", Drop("jcaller", true, "38400", "1", "45")},
    {"synchronet-callinfo-bbs-other-rate", "CALLINFO.BBS", "Callinfo.Bbs",
     Drop("jcaller", true, "115200", "1", "45")},
    {"synchronet-callinfo-bbs-local", "callinfo.bbs", "Callinfo.Bbs", Drop("jcaller", true, "0", "0", "45")},
    {"enigma-door-sys", "DOOR.SYS", "Door.Sys", Drop("Jane Q Caller", true, "57600", "1", "256")},
    {"enigma-door32-sys", "door32.sys", "Door32.Sys", Drop("jcaller", true, "115200", "1", "546")},
    {"enigma-dorinfo-def", "DORINFO2.DEF", "Dorinfo2.Def",
     Drop("jcaller jcaller", true, "57600", "1", "546")},
    {"wwiv-chain-txt", "chain.txt", "Chain.Txt", Drop("JCALLER", true, "38400", "1", "45")},
    {"wwiv-chain-txt-local", "chain.txt", "Chain.Txt", Drop("JCALLER", true, "0", "0", "45")},
    {"wwiv-door-sys", "door.sys", "Door.Sys", Drop("Jane Q Caller", true, "38400", "1", "44")},
    // Comm type 0 for a telnet caller, and seconds where minutes belong.
    {"wwiv-door32-sys", "door32.sys", "Door32.Sys", Drop("JCALLER", true, "0", "0", "2640")},
    {"wwiv-dorinfo-def", "dorinfo1.def", "Dorinfo1.Def", Drop("JCALLER", true, "38400", "1", "44")},
    {"wwiv-callinfo-bbs", "callinfo.bbs", "Callinfo.Bbs", Drop("Jane Q Caller", true, "9600", "1", "44")},
    {"mystic-door32-sys", "door32.sys", "Door32.Sys", Drop("jcaller", true, "38400", "1", "45")},
    {"mystic-door32-sys-local", "door32.sys", "Door32.Sys", Drop("jcaller", true, "0", "0", "45")},
    {"mystic-dorinfo-def", "DORINFO1.DEF", "Dorinfo1.Def", Drop("jcaller", true, "38400", "1", "45")},
    {"mystic-door-sys-local", "DOOR.SYS", "Door.Sys", Drop("Jane Q Caller", true, "0", "0", "45")},
    {"mystic-chain-txt", "CHAIN.TXT", "Chain.Txt", Drop("jcaller", true, "38400", "1", "45")},
    {"mbse-door-sys", "DOOR.SYS", "Door.Sys", Drop("JANE CALLER", true, "0", "0", "45")},
    {"mbse-door-sys-comm-port", "DOOR.SYS", "Door.Sys", Drop("JANE CALLER", true, "38400", "1", "45")},
    {"mbse-door32-sys", "DOOR32.SYS", "Door32.Sys", Drop("jcaller", true, "0", "0", "45")},
    {"mbse-dorinfo-def", "DORINFO1.DEF", "Dorinfo1.Def", Drop("JANE CALLER", true, "0", "0", "45")},
    {"envy-door-sys", "door.sys", "Door.Sys", Drop("Jane Q Caller", true, "38400", "1", "255")},
    {"envy-door32-sys", "door32.sys", "Door32.Sys", Drop("jcaller", true, "0", "0", "255")},
    {"envy-dorinfo-def", "dorinfo1.def", "Dorinfo1.Def", Drop("Jane Q Caller", true, "115200", "1", "15300")},
    {"envy-chain-txt", "chain.txt", "Chain.Txt", Drop("jcaller", true, "115200", "1", "255")},
    {"icy-board-sfdoors-dat", "SFDOORS.DAT", "Sfdoors.Dat", Drop("Jane Caller", true, "57600", "1", "45")},
    {"icy-board-door32-sys", "door32.sys", "Door32.Sys", Drop("jcaller", true, "0", "0", "45")},
    {"icy-board-callinfo-bbs", "CALLINFO.BBS", "Callinfo.Bbs", Drop("Jane Caller", true, "0", "0", "45")},
    // No rate and no port: a remote caller's are the common ones.  No
    // time of logoff: 546 minutes.
    {"enigma-bbsdev-drp", "BBSDEV.DRP", "Bbsdev.Drp", Drop("jcaller", true, "38400", "1", "546")},
    {"enigma-bbsdev-drp-local", "BBSDEV.DRP", "Bbsdev.Drp", Drop("jcaller", true, "0", "0", "546")},
    {"enigma-bbsdev-drp-serial", "BBSDEV.DRP", "Bbsdev.Drp", Drop("jcaller", true, "38400", "1", "546")},
    {"anetbbs-bbsdev-drp", "BBSDEV.DRP", "Bbsdev.Drp", Drop("jcaller", true, "38400", "1", "546")},
    {"binkterm-bbsdev-drp", "bbsdev.drp", "Bbsdev.Drp", Drop("jcaller", true, "38400", "1", "546")},
    // 51 lines: the DTE line is missing, so every later line is one off.
    {"icy-board-door-sys", "DOOR.SYS", "Door.Sys", Drop("Springfield", false, "57600", "1", "GR")},
    // A blank line after line 5 moves the rest down by one.
    {"icy-board-dorinfo-def", "DORINFO1.DEF", "Dorinfo1.Def",
     Drop("0 Jane", true, "57600", "1", "Springfield")},
};

// A tail that names a drop file but fails: logged, shown, told, and the
// drop file of the previous caller left as it was.
struct FailingTail {
  // Becomes the suffix of the test's name where the suite is instantiated, so it must be unique
  // there and hold only letters, digits and underscores, as GoogleTest demands.
  std::string name;
  // May differ in case from the entry on disk: drop/chain.txt is meant to reach the FIFO made as
  // CHAIN.TXT.
  std::string tail;  // relative to the scratch folder
  // Checked twice, as the exit status of the run and as the number in its log line.
  int error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailingTail; without it a failure would show the raw bytes of the struct.
inline void PrintTo(const FailingTail& tail, std::ostream* out) { *out << tail.tail; }

// The suite has no values here: a source that includes the header instantiates it with the tails
// its platform can hold, as the POSIX source does with the FIFO.
class FailingTailTest : public ::testing::TestWithParam<FailingTail> {};

// Builds the same scratch tree for every tail, so a new row needs only a path into it and a
// number, as long as its target is among the entries made here.
TEST_P(FailingTailTest, IsLoggedAndLeavesTheDropFile) {
  test::TempDir root;
  // The run's working directory, where its log and its drop file are looked for afterwards.
  mkdir((root / "node").c_str(), 0755);
  mkdir((root / "drop").c_str(), 0755);
  // A directory under a drop file's name: the name fits a format, but there is no regular file to
  // read.
  mkdir((root / "drop/DOOR.SYS").c_str(), 0755);
  // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang; the time
  // limit at the end is there for that.
  mkfifo((root / "drop/CHAIN.TXT").c_str(), 0644);
  WriteFile(root / "drop/notes.txt", "1\r\n");
  WriteFile(root / "drop/door32.sys", "2\r\n-1\r\n38400\r\nBBS\r\n1\r\nJane\r\njane\r\n10\r\n");
  // Both spellings are written because a case-sensitive file system holds them as two files. Where
  // case does not count, the second write replaces the first with the same text and both checks
  // below still hold.
  WriteFile(root / "node/DOORFILE.SR", "previous caller\r\n");
  WriteFile(root / "node/doorfile.sr", "previous caller\r\n");
  const test::ProcessResult run = RunRedirected({root / GetParam().tail}, root / "node");
  EXPECT_EQ(run.status, GetParam().error) << run.output;
  const std::string log = ReadFile(root / "node/PAXLOR.ERR");
  // rfind from position 0 can match only at the very start, so this is a prefix test. The time and
  // date that follow vary between runs and are left out.
  EXPECT_EQ(log.rfind("Error Number " + std::to_string(GetParam().error) + "  Occurred At ", 0), 0u) << log;
  EXPECT_EQ(ReadFile(root / "node/DOORFILE.SR"), "previous caller\r\n");
  EXPECT_EQ(ReadFile(root / "node/doorfile.sr"), "previous caller\r\n");
  EXPECT_LT(run.seconds, 10.0) << "a FIFO is never waited on";
}

}  // namespace
}  // namespace paxlor
