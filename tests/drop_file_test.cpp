// The drop files of BBS packages: each format's lines into the door
// information entries.
#include <gtest/gtest.h>

#include <vector>

#include "dropfiles/reading.h"
#include "support/files.h"
#include "support/raises.h"

namespace paxlor {
namespace {

using test::ErrorOf;
using test::WriteFile;

// Lines 1 to `count`, each "LINE n", with `set` put in place.
std::vector<std::string> Lines(int count, const std::vector<std::pair<int, std::string>>& set) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) lines.push_back("LINE " + std::to_string(n));
  for (const auto& [n, text] : set) lines[static_cast<std::size_t>(n - 1)] = text;
  return lines;
}

// The entries a format fills: name, baud, port, minutes, ANSI, security.
struct Entries {
  // The order matters: Fill and the expected values of the tests set these by position, and all
  // six are strings, so swapped fields would still compile.
  std::string name, baud, port, minutes, ansi, security;
  // Compares all six fields, which lets one EXPECT_EQ check a whole result.
  friend bool operator==(const Entries&, const Entries&) = default;
};

// GoogleTest prints both sides with this when a comparison fails. The quotes make leading,
// trailing and missing text visible, as in " Jane  Doe ".
std::ostream& operator<<(std::ostream& out, const Entries& e) {
  return out << '"' << e.name << "\" baud \"" << e.baud << "\" port \"" << e.port << "\" minutes \""
             << e.minutes << "\" ansi " << e.ansi << " security \"" << e.security << '"';
}

// Takes lines through both steps, ReadCaller for the record and SummaryOf for the entries, without
// any file. Tests that also want to know whether the caller counts as local pass `local`; the
// others leave it null.
Entries Fill(DropFormat format, const std::vector<std::string>& lines, bool* local = nullptr) {
  // Each format gets this same file name, so what the tests see through here comes from the format
  // and the lines.
  const CallerRecord caller = ReadCaller(format, lines, "DORINFO1.DEF");
  if (local != nullptr) *local = caller.local();
  const CallerSummary s = SummaryOf(caller);
  // Copies the texts into strings of their own, because `caller` ends with this function. The ANSI
  // flag becomes a word so that all entries compare and print alike.
  return {std::string(s.name),    std::string(s.baud),       std::string(s.port),
          std::string(s.minutes), s.ansi ? "TRUE" : "FALSE", std::string(s.security)};
}

// The whole name must fit, so DOOR.SYS.BAK is refused. DORINFO takes exactly one letter or digit
// before the extension: 1, 0, Z and b pass, while none, 10 and an underscore do not.
TEST(DropFileTest, TheFormatIsToldByTheNameInAnyCase) {
  const std::vector<std::pair<std::string, std::optional<DropFormat>>> cases = {
      {"SFDOORS.DAT", DropFormat::kSfdoorsDat},
      {"sfdoors.dat", DropFormat::kSfdoorsDat},
      {"DOOR.SYS", DropFormat::kDoorSys},
      {"Door.Sys", DropFormat::kDoorSys},
      {"door32.sys", DropFormat::kDoor32Sys},
      {"DORINFO1.DEF", DropFormat::kDorinfoDef},
      {"dorinfo0.def", DropFormat::kDorinfoDef},
      {"DORINFOZ.DEF", DropFormat::kDorinfoDef},
      {"dorinfob.def", DropFormat::kDorinfoDef},
      {"CHAIN.TXT", DropFormat::kChainTxt},
      {"callinfo.bbs", DropFormat::kCallinfoBbs},
      {"DORINFO.DEF", std::nullopt},
      {"DORINFO10.DEF", std::nullopt},
      {"DORINFO_.DEF", std::nullopt},
      {"DOOR.SYS.BAK", std::nullopt},
      {"PCBOARD.SYS", std::nullopt},
      {"DOORFILE.SR", std::nullopt},
      {"", std::nullopt},
  };
  // A name of no known format gives an empty optional, which is compared like any other value.
  for (const auto& [name, format] : cases) EXPECT_EQ(FormatOfName(name), format) << name;
}

// Which callers each format counts as local, and what a local caller gets.
TEST(DropFileTest, LocalMarkers) {
  struct Case {
    std::string name;
    DropFormat format;
    std::vector<std::pair<int, std::string>> set;
    bool local;
    // Each local row has baud 0, but the port may stay: DORINFO with COM1 and 0 BAUD gives port 1,
    // while COM0 gives port 0.
    std::string baud, port;
  };
  const std::vector<Case> cases = {
      {"DOOR.SYS COM0:", DropFormat::kDoorSys, {{1, "COM0:"}, {2, "38400"}}, true, "0", "0"},
      {"DOOR.SYS COM0", DropFormat::kDoorSys, {{1, "COM0"}, {2, "38400"}}, true, "0", "0"},
      {"DOOR.SYS COM0:STDIO", DropFormat::kDoorSys, {{1, "COM0:STDIO"}, {2, "38400"}}, true, "0", "0"},
      {"DOOR.SYS com0:socket5", DropFormat::kDoorSys, {{1, "com0:SOCKET5"}, {2, "9600"}}, true, "0", "0"},
      {"DOOR.SYS COM1:", DropFormat::kDoorSys, {{1, "COM1:"}, {2, "38400"}}, false, "38400", "1"},
      {"DOOR.SYS COM2HANDLE7", DropFormat::kDoorSys, {{1, "COM2HANDLE7"}, {2, "38400"}}, false, "38400", "2"},
      {"DOOR.SYS no COM", DropFormat::kDoorSys, {{1, "SOCKET"}, {2, "38400"}}, false, "38400", "SOCKET"},
      {"DOOR.SYS COM alone", DropFormat::kDoorSys, {{1, "COM"}, {2, "38400"}}, false, "38400", "COM"},
      {"DOOR.SYS COMX:", DropFormat::kDoorSys, {{1, "COMX:"}, {2, "38400"}}, false, "38400", "COMX:"},
      {"DOOR.SYS COM:STDIO",
       DropFormat::kDoorSys,
       {{1, "COM:STDIO"}, {2, "38400"}},
       false,
       "38400",
       "COM:STDIO"},
      {"DOOR32.SYS comm type 0", DropFormat::kDoor32Sys, {{1, "0"}, {3, "38400"}}, true, "0", "0"},
      {"DOOR32.SYS telnet", DropFormat::kDoor32Sys, {{1, "2"}, {3, "115200"}}, false, "115200", "1"},
      {"DOOR32.SYS no rate", DropFormat::kDoor32Sys, {{1, "2"}, {3, "0"}}, false, "38400", "1"},
      {"DOOR32.SYS empty rate", DropFormat::kDoor32Sys, {{1, "1"}, {3, ""}}, false, "38400", "1"},
      {"DORINFO COM0", DropFormat::kDorinfoDef, {{4, "COM0"}, {5, "38400 BAUD,N,8,1"}}, true, "0", "0"},
      {"DORINFO 0 BAUD", DropFormat::kDorinfoDef, {{4, "COM1"}, {5, "0 BAUD,N,8,1"}}, true, "0", "1"},
      {"DORINFO remote",
       DropFormat::kDorinfoDef,
       {{4, "COM2"}, {5, "38400 BAUD,N,8,1"}},
       false,
       "38400",
       "2"},
      {"DORINFO no number", DropFormat::kDorinfoDef, {{4, "COM1"}, {5, "BAUD"}}, false, "BAUD", "1"},
      {"DORINFO COMX:", DropFormat::kDorinfoDef, {{4, "COMX:"}, {5, "2400 BAUD"}}, false, "2400", "COMX:"},
      {"CHAIN.TXT KB", DropFormat::kChainTxt, {{15, "1"}, {20, "KB"}, {21, "1"}}, true, "0", "1"},
      {"CHAIN.TXT local", DropFormat::kChainTxt, {{15, "0"}, {20, "38400"}, {21, "1"}}, true, "0", "1"},
      {"CHAIN.TXT remote", DropFormat::kChainTxt, {{15, "1"}, {20, "38400"}, {21, "2"}}, false, "38400", "2"},
      {"CALLINFO code 5", DropFormat::kCallinfoBbs, {{2, "5"}, {28, "REMOTE"}, {29, "COM1"}}, true, "0", "1"},
      {"CALLINFO LOCAL", DropFormat::kCallinfoBbs, {{2, "6"}, {28, "LOCAL"}, {29, "COM1"}}, true, "0", "1"},
      {"CALLINFO 300", DropFormat::kCallinfoBbs, {{2, "1"}, {28, "REMOTE"}, {29, "COM2"}}, false, "300", "2"},
      {"CALLINFO 1200", DropFormat::kCallinfoBbs, {{2, "2"}, {29, "3"}}, false, "1200", "3"},
      {"CALLINFO 2400", DropFormat::kCallinfoBbs, {{2, "0"}, {29, "COM1"}}, false, "2400", "1"},
      {"CALLINFO 9600", DropFormat::kCallinfoBbs, {{2, "3"}, {29, "COM1"}}, false, "9600", "1"},
      {"CALLINFO 19200", DropFormat::kCallinfoBbs, {{2, "4"}, {29, "COM1"}}, false, "19200", "1"},
      {"CALLINFO 38400", DropFormat::kCallinfoBbs, {{2, "6"}, {29, "COM1"}}, false, "38400", "1"},
      {"CALLINFO other rate",
       DropFormat::kCallinfoBbs,
       {{2, "7"}, {29, "COM1"}, {31, "115200"}},
       false,
       "115200",
       "1"},
      {"CALLINFO unknown code", DropFormat::kCallinfoBbs, {{2, "9"}, {29, "COM1"}}, false, "9", "1"},
      {"CALLINFO COM alone", DropFormat::kCallinfoBbs, {{2, "3"}, {29, "COM"}}, false, "9600", "COM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool local = false;
    const Entries e = Fill(c.format, Lines(31, c.set), &local);
    EXPECT_EQ(local, c.local);
    EXPECT_EQ(e.baud, c.baud);
    EXPECT_EQ(e.port, c.port);
  }
}

TEST(DropFileTest, EachFormatTakesItsOwnLines) {
  struct Case {
    std::string name;
    DropFormat format;
    std::vector<std::pair<int, std::string>> set;
    Entries expected;
  };
  const std::vector<Case> cases = {
      {"DOOR.SYS",
       DropFormat::kDoorSys,
       {{1, "COM1:"}, {2, "19200"}, {10, " Jane  Doe "}, {15, "50"}, {19, "45"}, {20, "gr"}},
       {" Jane  Doe ", "19200", "1", "45", "TRUE", "50"}},
      {"DOOR.SYS RIP",
       DropFormat::kDoorSys,
       {{1, "COM1:"}, {20, "RIP"}},
       {"LINE 10", "LINE 2", "1", "LINE 19", "TRUE", "LINE 15"}},
      {"DOOR.SYS NG",
       DropFormat::kDoorSys,
       {{1, "COM1:"}, {20, "NG"}},
       {"LINE 10", "LINE 2", "1", "LINE 19", "FALSE", "LINE 15"}},
      {"DOOR32.SYS",
       DropFormat::kDoor32Sys,
       {{1, "2"}, {3, "57600"}, {6, "Real Name"}, {7, "handle"}, {8, "30"}, {9, "546"}, {10, "4"}},
       {"handle", "57600", "1", "546", "TRUE", "30"}},
      {"DOOR32.SYS ASCII",
       DropFormat::kDoor32Sys,
       {{1, "2"}, {3, "1"}, {10, "0"}},
       {"LINE 7", "1", "1", "LINE 9", "FALSE", "LINE 8"}},
      {"DORINFO",
       DropFormat::kDorinfoDef,
       {{4, "COM1"}, {5, "38400 BAUD,N,8,1"}, {7, "JANE"}, {8, "DOE"}, {10, "2"}, {11, "100"}, {12, "60"}},
       {"JANE DOE", "38400", "1", "60", "TRUE", "100"}},
      {"DORINFO empty last name",
       DropFormat::kDorinfoDef,
       {{4, "COM1"}, {5, "2400"}, {7, "SYSOP"}, {8, ""}, {10, "0"}},
       {"SYSOP", "2400", "1", "LINE 12", "FALSE", "LINE 11"}},
      {"DORINFO blanks kept",
       DropFormat::kDorinfoDef,
       {{4, "COM1"}, {5, "1"}, {7, ""}, {8, " x"}},
       {"  x", "1", "1", "LINE 12", "TRUE", "LINE 11"}},
      {"CHAIN.TXT",
       DropFormat::kChainTxt,
       {{2, "JCALLER"}, {11, "50"}, {14, "1"}, {15, "1"}, {16, "    2700.00"}, {20, "38400"}, {21, "1"}},
       {"JCALLER", "38400", "1", "45", "TRUE", "50"}},
      {"CALLINFO.BBS",
       DropFormat::kCallinfoBbs,
       {{1, "Jane Doe"}, {2, "6"}, {4, "50"}, {5, "45"}, {6, "COLOR"}, {28, "REMOTE"}, {29, "COM2"}},
       {"Jane Doe", "38400", "2", "45", "TRUE", "50"}},
      {"CALLINFO.BBS MONO",
       DropFormat::kCallinfoBbs,
       {{2, "6"}, {6, "MONO"}, {29, "COM1"}},
       {"LINE 1", "38400", "1", "LINE 5", "FALSE", "LINE 4"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Fill(c.format, Lines(31, c.set)), c.expected) << c.name;
}

// Seconds are divided by 60 and the rest is dropped: 2759.99 loses its fraction, and 2759 is 45
// minutes and 59 seconds, so 45. Leading blanks and zeros are accepted and a point may end the
// number. Text of another shape, such as a sign, a trailing blank or no digit before the point,
// passes through unchanged. One value is too long for a 64-bit integer and must still come out
// exact.
TEST(DropFileTest, ChainTxtSecondsBecomeWholeMinutes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"    2700.00", "45"},
      {"2700", "45"},
      {"2759.99", "45"},
      {"59", "0"},
      {"0.00", "0"},
      {"60.", "1"},
      {"00120", "2"},
      {"3600000000000000000000060", "60000000000000000000001"},
      {"", ""},
      {"  ", "  "},
      {"abc", "abc"},
      {"27 00", "27 00"},
      {"-60", "-60"},
      {"60.5x", "60.5x"},
      {"2700.00 ", "2700.00 "},
      {".50", ".50"},
  };
  for (const auto& [seconds, minutes] : cases)
    EXPECT_EQ(Fill(DropFormat::kChainTxt, Lines(21, {{15, "1"}, {16, seconds}})).minutes, minutes) << seconds;
}

// Each format reads up to its last line: a file one line shorter ends in
// 62, one that stops there is whole.
TEST(DropFileTest, AFileOneLineShortIsInputPastEnd) {
  struct Case {
    DropFormat format;
    std::vector<std::pair<int, std::string>> set;
    int last;
  };
  const std::vector<Case> cases = {
      {DropFormat::kSfdoorsDat, {}, 32},
      {DropFormat::kDoorSys, {}, 20},
      {DropFormat::kDoor32Sys, {}, 10},
      {DropFormat::kDorinfoDef, {}, 12},
      {DropFormat::kChainTxt, {}, 21},
      {DropFormat::kCallinfoBbs, {{2, "6"}}, 29},
      {DropFormat::kCallinfoBbs, {{2, "7"}}, 31},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    for (int count : {c.last - 1, c.last}) {
      // The format shows as its enumerator's number, which the cast provides.
      SCOPED_TRACE(std::to_string(static_cast<int>(c.format)) + " with " + std::to_string(count) + " lines");
      std::string bytes;
      // The last line gets its CR LF too, so a short file lacks a whole line and not just a line
      // end.
      for (const std::string& line : Lines(count, c.set)) bytes += line + "\r\n";
      WriteFile(dir / "f", bytes);
      // A new table for each pass, so that kDoorInfoFile is free again; opening a number already
      // in use gives 55.
      FileTable files;
      // ReadOpenDropFile works on a file that is already open in the table, so this must come
      // first. It stands outside ErrorOf, which keeps a failed open from passing for a failed
      // read.
      files.Open(kDoorInfoFile, dir / "f", OpenPurpose::kReading, kDoorInfoSteps);
      EXPECT_EQ(ErrorOf([&] { ReadOpenDropFile(c.format, files, "f"); }), count < c.last ? 62 : 0);
    }
  }
}

}  // namespace
}  // namespace paxlor
