// Drop files in a DOS door's terms: the folders as its drives show them,
// the counts a 16-bit door holds, the empty lines it stops at.
#include "dropfiles/dos_terms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropfiles/forming.h"
#include "support/raises.h"

namespace paxlor {
namespace {

using test::ErrorOf;

// Runs a table of folders through DosFolder, each with its own drive map, then gives
// DosShortFolder paths that are already in Windows form and need no map.
TEST(DosTermsTest, FoldersAsTheDrivesShowThem) {
  struct Case {
    std::string name;
    std::vector<DosDrive> drives;
    std::string folder;
    // The one field sets both outcomes: a path to match exactly, or, when empty, a refusal with
    // status 64.
    std::string dos;  // empty: 64
  };
  // Six folders of 9 characters with their separators make 54; the drive's "C:" and the closing
  // backslash bring that to 57. A seventh folder makes 66, past the limit of 63.
  const std::string deep6 = "/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH";
  const std::string deep6_dos = "\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\";
  // Where two drives reach a folder the longer one wins, whatever their order:
  // /bbs/doors/lord/node1 is below both /bbs and /bbs/doors, so D: takes it and only /lord/node1
  // is left to turn into \LORD\NODE1\. A prefix has to end at a separator, so /bbs/do does not
  // reach /bbs/door.
  const std::vector<Case> cases = {
      {"the node below a drive", {{'C', "/bbs"}}, "/bbs/node1", "C:\\NODE1\\"},
      {"the drive's own folder", {{'C', "/bbs"}}, "/bbs", "C:\\"},
      {"a drive's folder given with its separator", {{'C', "/bbs/"}}, "/bbs/node1", "C:\\NODE1\\"},
      {"the longest prefix",
       {{'C', "/bbs"}, {'D', "/bbs/doors"}},
       "/bbs/doors/lord/node1",
       "D:\\LORD\\NODE1\\"},
      {"whole folders only", {{'C', "/bbs/do"}}, "/bbs/door", ""},
      {"no drive reaches it", {{'C', "/bbs"}}, "/srv/node1", ""},
      {"the root as C:", {{'C', "/"}}, "/home/sysop/node3", "C:\\HOME\\SYSOP\\NODE3\\"},
      {"a drive's folder of any name",
       {{'C', "/home/sysop/.dosemu/drive_c"}},
       "/home/sysop/.dosemu/drive_c/n1",
       "C:\\N1\\"},
      {"an 8.3 name with marks", {{'C', "/"}}, "/a~1/b_c.d$x/{x}", "C:\\A~1\\B_C.D$X\\{X}\\"},
      {"a name of 9", {{'C', "/"}}, "/longnames", ""},
      {"an extension of 4", {{'C', "/"}}, "/name.ext1", ""},
      {"a second dot", {{'C', "/"}}, "/a.b.c", ""},
      {"a blank", {{'C', "/"}}, "/my node", ""},
      {"a plus", {{'C', "/"}}, "/a+b", ""},
      {"a letter that is no ASCII", {{'C', "/"}}, "/caf\xC3\xA9", ""},
      {"no name before the dot", {{'C', "/"}}, "/.dosemu", ""},
      {"57 characters", {{'C', "/"}}, deep6, "C:" + deep6_dos},
      {"past 63 characters", {{'C', "/"}}, deep6 + "/ABCDEFGH", ""},
      {"Windows folders in any case", {{'D', "c:\\bbs"}}, "C:\\BBS\\Node1", "D:\\NODE1\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case: a refused folder leaves it empty, which is what the last comparison
    // expects. Declared outside the loop, it would still hold the folder of the case before.
    std::string dos;
    const int error = ErrorOf([&] { dos = DosFolder(c.folder, c.drives); });
    EXPECT_EQ(error, c.dos.empty() ? 64 : 0);
    EXPECT_EQ(dos, c.dos);
  }
  // A short path comes back as it was, with the closing backslash added.
  EXPECT_EQ(DosShortFolder("C:\\PROGRA~1\\PAXLOR"), "C:\\PROGRA~1\\PAXLOR\\");
  EXPECT_EQ(ErrorOf([] { DosShortFolder("\\\\server\\share\\node1"); }), 64) << "a UNC path has no drive";
  EXPECT_EQ(ErrorOf([] { DosShortFolder("C:\\Program Files\\PAXLOR"); }), 64) << "no short name";
}

// The counts a DOS door holds and the lines it stops at: for a caller of
// 600 minutes and security 40000 with no phone, each format with a seconds
// line holds 546 minutes and 32760 seconds, security 32767, and DOOR.SYS
// its phones and password as NONE; without --dos nothing changes.
TEST(DosTermsTest, CountsAndFilledLines) {
  CallerRecord caller;
  caller.Set(CallerField::kAlias, std::string("JOHN DOE"), {1});
  caller.Set(CallerField::kMinutes, std::string("600"), {2});
  caller.Set(CallerField::kSecurity, std::string("40000"), {3});
  struct Case {
    DropFormat format;
    // Counted from 1, as the formats number their lines.
    int line;
    std::string dos;
    std::string plain;
  };
  const std::vector<Case> cases = {
      {DropFormat::kDoorSys, 19, "546", "600"},
      {DropFormat::kDoorSys, 18, "32760", "32767"},
      {DropFormat::kDoorSys, 15, "32767", "40000"},
      {DropFormat::kDoorSys, 12, "NONE", ""},
      {DropFormat::kDoorSys, 13, "NONE", ""},
      {DropFormat::kDoorSys, 14, "NONE", ""},
      {DropFormat::kDoorSys, 11, "", ""},
      {DropFormat::kDoorSys, 31, "999999", "999999"},
      {DropFormat::kCallinfoBbs, 5, "546", "600"},
      {DropFormat::kCallinfoBbs, 9, "32760", "32767"},
      {DropFormat::kChainTxt, 16, "32760", "32767"},
      {DropFormat::kChainTxt, 11, "32767", "40000"},
      {DropFormat::kSfdoorsDat, 7, "600", "600"},
      {DropFormat::kSfdoorsDat, 11, "32767", "40000"},
      {DropFormat::kDorinfoDef, 12, "600", "600"},
      {DropFormat::kDoor32Sys, 9, "600", "600"},
  };
  FormingContext plain;
  FormingContext dos;
  // A DosTerms being there at all, even a default one, turns the DOS terms on.
  dos.dos = DosTerms{};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(FormatName(c.format)) + " line " + std::to_string(c.line));
    const std::size_t at = static_cast<std::size_t>(c.line - 1);
    // Held by value: a reference into the temporary list would dangle after this statement.
    const FormedLine held = FormLines(c.format, caller, dos)[at];
    EXPECT_EQ(held.text, c.dos);
    // A note is due exactly where the DOS terms changed the text: 600 to 546 has one, 600 kept as
    // 600 has none.
    EXPECT_EQ(held.note.empty(), c.dos == c.plain) << held.note;
    EXPECT_EQ(FormLines(c.format, caller, plain)[at].text, c.plain);
  }
}

}  // namespace
}  // namespace paxlor
