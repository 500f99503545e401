// Converting drop files: every real writer's file through every format and
// back, and the files one writer wrote for one caller into each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dropfiles/forming.h"
#include "dropfiles/reading.h"

namespace paxlor {
namespace {

// Every file of tests/dropfiles, by folder.
std::map<std::string, std::string> Fixtures() {
  std::map<std::string, std::string> files;
  for (const auto& folder : std::filesystem::directory_iterator(PAXLOR_DROPFILES))
    for (const auto& file : std::filesystem::directory_iterator(folder.path()))
      files[folder.path().filename().string()] = file.path().string();
  return files;
}

CallerRecord ReadFixture(const std::string& path) {
  FileTable files;
  return ReadDropFile(path, files).caller;
}

std::vector<std::string> Texts(const std::vector<FormedLine>& lines) {
  std::vector<std::string> texts;
  for (const FormedLine& line : lines) texts.push_back(line.text);
  return texts;
}

std::vector<std::string> DoorfileSr(const CallerRecord& caller) {
  return Texts(FormLines(DropFormat::kDoorfileSr, caller, {}));
}

std::string OutputName(DropFormat format) {
  return format == DropFormat::kDorinfoDef ? "DORINFO1.DEF" : std::string(FormatName(format));
}

bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string WithoutLeadingZeros(const std::string& digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

// What DOORFILE.SR gets from a caller that went through `format`, given
// what it got from the caller itself: the same lines but where `format`
// cannot carry a value; `dos` for a file in a DOS door's terms.
std::vector<std::string> ThroughFormat(DropFormat format, std::vector<std::string> lines, bool dos) {
  std::string& name = lines[0];
  std::string& rate = lines[4];
  std::string& port = lines[5];
  std::string& minutes = lines[6];
  // DOOR32.SYS and CHAIN.TXT hold 32 bytes of a name: a longer one would
  // shift the lines after it in common door kits.
  if ((format == DropFormat::kDoor32Sys || format == DropFormat::kChainTxt) && name.size() > 32)
    name.resize(32);
  // Numbers go out as digits; a minutes value that is no number gets the
  // default 60, a rate the common 38400, and a port that is no single
  // digit from 1 to 9 port 1.
  const bool local = rate == "0";
  if (!local) {
    rate = IsNumber(rate) ? WithoutLeadingZeros(rate) : "38400";
    if (port.size() != 1 || port[0] < '1' || port[0] > '9') port = "1";
  }
  minutes = IsNumber(minutes)
                ? std::to_string(std::min(std::stoll(WithoutLeadingZeros(minutes).substr(0, 6)), 32'767LL))
                : "60";
  switch (format) {
    case DropFormat::kDoor32Sys:
      if (!local) port = "1";  // no comm port: the reader gives 1
      break;
    case DropFormat::kCallinfoBbs:
      // A code of its table stands for the rate: the highest that is not
      // above the caller's.
      if (!local) {
        const long long value = rate.size() > 6 ? 999'999 : std::stoll(rate);
        rate = value >= 19200  ? "19200"
               : value >= 9600 ? "9600"
               : value >= 2400 ? "2400"
               : value >= 1200 ? "1200"
                               : "300";
      }
      break;
    case DropFormat::kChainTxt:
      // Seconds, at most 32767: whole minutes up to 546.
      minutes = std::to_string(std::min(std::stoi(minutes) * 60, 32'767) / 60);
      break;
    case DropFormat::kBbsdevDrp:
      // No rate and no port: a remote caller gets 38400 and port 1.  From
      // 546 minutes on, no time of logoff, which reads as 546.
      if (!local) rate = "38400", port = "1";
      minutes = std::to_string(std::min(std::stoi(minutes), 546));
      break;
    default:
      break;
  }
  // For a DOS door the minutes beside a seconds line agree with it: at most
  // 546.  (Its paths, its security level and the lines it fills with NONE
  // are no part of DOORFILE.SR.)
  if (dos && (format == DropFormat::kDoorSys || format == DropFormat::kCallinfoBbs))
    minutes = std::to_string(std::min(std::stoi(minutes), 546));
  return lines;
}

TEST(DropFileConversionTest, EveryFileThroughEveryFormatAndBack) {
  for (const bool dos : {false, true}) {
    FormingContext context;
    context.directory = dos ? "C:\\NODE1\\" : "/srv/bbs/node1";
    if (dos) context.dos = DosTerms{};
    for (const auto& [fixture, path] : Fixtures()) {
      const CallerRecord caller = ReadFixture(path);
      const std::vector<std::string> direct = DoorfileSr(caller);
      for (DropFormat format : ReadFormats()) {
        SCOPED_TRACE(fixture + " through " + std::string(FormatName(format)) +
                     (dos ? " for a DOS door" : ""));
        const std::vector<std::string> written = Texts(FormLines(format, caller, context));
        ASSERT_GE(static_cast<int>(written.size()), RequiredLines(format, written));
        const CallerRecord back = ReadCaller(format, written, OutputName(format));
        EXPECT_EQ(back.local(), caller.local()) << "local stays local, remote stays remote";
        EXPECT_EQ(DoorfileSr(back), ThroughFormat(format, direct, dos));
      }
    }
  }
}

// DOOR32.SYS's comm type, handle and rate: the socket only for the one the
// screen is drawn on; any other remote caller on standard I/O, a local
// one local, whatever the file read said.
TEST(DropFileConversionTest, OnlyTheSocketDrawnOnIsASocket) {
  struct Case {
    std::string name;
    std::vector<std::string> door32;  // lines 1 to 3 of the file read
    std::optional<std::int64_t> socket;
    std::vector<std::string> written;  // lines 1 to 3 written
  };
  const std::vector<Case> cases = {
      {"local", {"0", "0", "38400"}, std::nullopt, {"0", "0", "0"}},
      {"a socket of the file's, not drawn on", {"2", "5", "115200"}, std::nullopt, {"1", "0", "115200"}},
      {"the socket drawn on", {"2", "5", "115200"}, 9, {"2", "9", "115200"}},
      {"serial", {"1", "0", "0"}, std::nullopt, {"1", "0", "38400"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = c.door32;
    for (const char* rest : {"BBS", "7", "Jane Q Caller", "jcaller", "50", "45", "1", "2"})
      lines.emplace_back(rest);
    FormingContext context;
    context.socket = c.socket;
    const std::vector<std::string> written = Texts(
        FormLines(DropFormat::kDoor32Sys, ReadCaller(DropFormat::kDoor32Sys, lines, "door32.sys"), context));
    EXPECT_EQ(std::vector<std::string>(written.begin(), written.begin() + 3), c.written);
  }
}

// Another writer's numbers as every format reads them: leading zeros
// dropped, a rate of 0 passed over for the line's next rate.
TEST(DropFileConversionTest, NumbersAsAnotherWriterSpellsThem) {
  std::vector<std::string> sfdoors(32, "0");
  const std::vector<std::pair<int, std::string>> set = {{1, "007"},  {2, "jcaller"}, {5, "19200"},
                                                        {7, "0045"}, {10, "TRUE"},   {11, "010"},
                                                        {20, "0"},   {24, "03"}};
  for (const auto& [n, text] : set) sfdoors[static_cast<std::size_t>(n - 1)] = text;
  const CallerRecord caller = ReadCaller(DropFormat::kSfdoorsDat, sfdoors, "SFDOORS.DAT");
  FormingContext context;
  context.now.epoch_seconds = 1'798'319'109;  // 2026-12-26T21:05:09Z
  struct Case {
    DropFormat format;
    int line;
    std::string written;
  };
  const std::vector<Case> cases = {
      {DropFormat::kDoorSys, 26, "7"},         {DropFormat::kDoorSys, 19, "45"},
      {DropFormat::kDoorSys, 15, "10"},        {DropFormat::kDoorSys, 4, "3"},
      {DropFormat::kDoorSys, 2, "19200"},      {DropFormat::kDoorSys, 5, "19200"},
      {DropFormat::kCallinfoBbs, 31, "19200"}, {DropFormat::kSfdoorsDat, 20, "19200"},
      {DropFormat::kBbsdevDrp, 5, "7"},        {DropFormat::kBbsdevDrp, 11, "2026-12-26T21:50:09Z"},
      {DropFormat::kBbsdevDrp, 17, "10"},      {DropFormat::kBbsdevDrp, 18, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(FormatName(c.format)) + " line " + std::to_string(c.line));
    const std::vector<std::string> written = Texts(FormLines(c.format, caller, context));
    EXPECT_EQ(written[static_cast<std::size_t>(c.line - 1)], c.written);
  }
}

// The lines of `format` that hold a value of the caller the file was read
// for, as a number or text, not a default.
std::set<int> CallerLines(const std::vector<FormedLine>& lines) {
  std::set<int> numbers;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LineOrigin::Kind kind = lines[i].origin.kind;
    if (kind == LineOrigin::Kind::kField || kind == LineOrigin::Kind::kNumber ||
        kind == LineOrigin::Kind::kCaller || kind == LineOrigin::Kind::kGraphics)
      numbers.insert(static_cast<int>(i + 1));
  }
  return numbers;
}

constexpr char kOtherDteRate[] =
    "this CALLINFO.BBS was written with a DTE rate of 115200, the rest with 38400";
constexpr char kRealNameOnLine10[] =
    "this DOOR.SYS was written for a door that asks for the real name (Synchronet's option), which it spells "
    "\"Jane Caller\", on line 10 where the alias goes";

// Synchronet wrote each format for one caller, Jane Q Caller (jcaller),
// remote on node 3.  Each converted into each agrees with what it wrote,
// on every line both formats carry, but where a difference is listed.
TEST(DropFileConversionTest, OneWritersFilesIntoEachOther) {
  const std::map<std::string, std::string> fixtures = Fixtures();
  const std::vector<std::pair<DropFormat, std::string>> files = {
      {DropFormat::kSfdoorsDat, "synchronet-sfdoors-dat"},
      {DropFormat::kDoorSys, "synchronet-door-sys-remote"},
      {DropFormat::kDoor32Sys, "synchronet-door32-sys"},
      {DropFormat::kDorinfoDef, "synchronet-dorinfo-def"},
      {DropFormat::kChainTxt, "synchronet-chain-txt"},
      {DropFormat::kCallinfoBbs, "synchronet-callinfo-bbs"},
  };
  // Where Synchronet's file and PAXLOR's differ, and why.  No `from`: from
  // any other format.
  struct Difference {
    std::optional<DropFormat> from;
    DropFormat to;
    std::set<int> lines;
    std::string reason;
  };
  using D = DropFormat;
  const std::vector<Difference> differences = {
      {D::kDoor32Sys,
       D::kSfdoorsDat,
       {5, 6, 20},
       "comm type 0 (a standard I/O door) reads as a local caller"},
      {D::kDoor32Sys, D::kDoorSys, {1}, "comm type 0 reads as a local caller"},
      {D::kDoor32Sys, D::kDorinfoDef, {4, 5}, "comm type 0 reads as a local caller"},
      {D::kDoor32Sys, D::kChainTxt, {15, 20}, "comm type 0 reads as a local caller"},
      {D::kDoor32Sys, D::kCallinfoBbs, {2, 28, 29, 31}, "comm type 0 reads as a local caller"},
      {std::nullopt,
       D::kDoor32Sys,
       {1, 2},
       "a remote caller off the socket gets 1 and 0, not 0 and -1, which read as local"},
      {std::nullopt,
       D::kCallinfoBbs,
       {2},
       "38400 has the code 4 of the original table, not Synchronet's own 6"},
      {std::nullopt, D::kCallinfoBbs, {31}, kOtherDteRate},
      {D::kCallinfoBbs, D::kSfdoorsDat, {20}, kOtherDteRate},
      {D::kCallinfoBbs, D::kDoorSys, {5}, kOtherDteRate},
      {std::nullopt,
       D::kDoor32Sys,
       {4},
       "the BBS's software, which no other file carries: the BBS name stands in"},
      {std::nullopt,
       D::kSfdoorsDat,
       {4, 14},
       "the first word of the alias, and the time a call may last, not the time left"},
      {D::kDoorSys, D::kSfdoorsDat, {2}, kRealNameOnLine10},
      {D::kDoorSys, D::kDoor32Sys, {7}, kRealNameOnLine10},
      {D::kDoorSys, D::kDorinfoDef, {7, 8}, kRealNameOnLine10},
      {D::kDoorSys, D::kChainTxt, {2}, kRealNameOnLine10},
      {D::kDoorSys, D::kCallinfoBbs, {1}, kRealNameOnLine10},
      {std::nullopt, D::kDoorSys, {10, 36}, kRealNameOnLine10},
  };
  FormingContext context;
  int compared = 0;
  for (const auto& [from, from_fixture] : files) {
    const CallerRecord caller = ReadFixture(fixtures.at(from_fixture));
    for (const auto& [to, to_fixture] : files) {
      if (from == to) continue;
      SCOPED_TRACE(from_fixture + " into " + std::string(FormatName(to)));
      std::vector<std::string> own;
      {
        FileTable table;
        const std::string& path = fixtures.at(to_fixture);
        table.Open(kDoorInfoFile, path, OpenPurpose::kReading, kDoorInfoSteps);
        while (std::optional<std::string> line = ReadLineIfAny(table, kDoorInfoFile)) own.push_back(*line);
        table.CloseAll();
      }
      const std::vector<FormedLine> converted = FormLines(to, caller, context);
      for (int n : CallerLines(converted)) {
        const auto listed = std::find_if(differences.begin(), differences.end(), [&](const Difference& d) {
          return (!d.from || d.from == from) && d.to == to && d.lines.contains(n);
        });
        if (listed != differences.end()) continue;
        const FormedLine& line = converted[static_cast<std::size_t>(n - 1)];
        // A format without the real name (or the alias) gives the other
        // name for it, which the writer's own file does not.
        if (line.origin.field != Layout(to)[static_cast<std::size_t>(n - 1)].field) continue;
        ASSERT_LE(static_cast<std::size_t>(n), own.size());
        std::string theirs = own[static_cast<std::size_t>(n - 1)];
        std::string ours = line.text;
        // Synchronet upper-cases DORINFOn.DEF and the names of CHAIN.TXT,
        // in the files it writes and so in what is read from them.
        const auto upper_cased = [](D format) { return format == D::kDorinfoDef || format == D::kChainTxt; };
        if (upper_cased(from) || upper_cased(to)) {
          for (char& c : theirs) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          for (char& c : ours) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(ours, theirs) << "line " << n << " " << OriginText(line.origin, caller);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 200) << "the lines both formats carry";
}

}  // namespace
}  // namespace paxlor
