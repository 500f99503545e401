// BBSDEV.DRP: the strict readers' rules, what its fields give the caller
// record, and the file formed from a caller.
#include "dropfiles/bbsdev.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charset/utf8.h"
#include "support/raises.h"

namespace paxlor {
namespace {

using test::ErrorOf;

// 2026-12-26T21:05:09Z.
constexpr std::int64_t kNow = 1'798'319'109;

std::vector<std::string> GoodLines() {
  return {"1.0",     "stdio", "",   "jcaller", "7",     "80",    "25",
          "Y",       "N",     "",   "",        "UTF-8", "en-US", "ENiGMA\xC2\xBD BBS 0.0.14",
          "Xibalba", "Vera",  "30", "2",       "N"};
}

// The last line gets its `end` as well, since the reader refuses a file that does not end with LF.
std::string Bytes(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  return bytes;
}

// The error reading `bytes` gives, and the words that say why.
std::pair<int, std::string> Breach(const std::string& bytes) {
  // {0, ""} stands for a file that was accepted. Only NumberedError is caught; another exception
  // leaves the function and fails the test.
  try {
    CallerRecord caller;
    ReadBbsdev(bytes, kNow, caller);
  } catch (const NumberedError& error) {
    return {error.number(), error.why()};
  }
  return {0, ""};
}

// One departure from a good file at a time, so that the error and its words can come from that
// change alone: first single lines, then the file's bytes as a whole.
TEST(BbsdevTest, EveryRuleOfTheStrictReaders) {
  struct Case {
    std::string name;
    int line;  // 0: the file's bytes are changed instead
    std::string value;
    int error;
    std::string why;  // the start of the words
  };
  const std::vector<Case> cases = {
      {"a later version", 1, "1.2", 0, ""},
      {"a version with a leading zero", 1, "01.0", 5, "BBSDEV.DRP line 1 is no version"},
      {"a version 1.00", 1, "1.00", 5, "BBSDEV.DRP line 1 is no version"},
      {"version 2", 1, "2.0", 5, "BBSDEV.DRP line 1 is no version"},
      {"an unknown comm type", 2, "telnet", 5, "BBSDEV.DRP line 2 is no comm type"},
      {"a stdio handle", 3, "5", 5, "BBSDEV.DRP line 3 must be empty for stdio"},
      {"a FOSSIL port left out", 2, "fossil", 5, "BBSDEV.DRP line 3 is no FOSSIL port"},
      {"no name", 4, "", 5, "BBSDEV.DRP line 4 is empty"},
      {"a blank at the end", 4, "jcaller ", 5, "BBSDEV.DRP line 4 begins or ends with white space"},
      {"a no-break space first", 4, "\xC2\xA0jcaller", 5, "BBSDEV.DRP line 4 begins or ends"},
      {"a C1 control", 4, "j\xC2\x85x", 5, "BBSDEV.DRP line 4 holds a control character"},
      {"a bell", 4, "j\ax", 5, "BBSDEV.DRP line 4 holds a control character"},
      {"Latin-1, not UTF-8", 4, "J\xE9r\xF4me", 5, "BBSDEV.DRP line 4 is no valid UTF-8"},
      {"an overlong slash", 4, "a\xC0\xAF", 5, "BBSDEV.DRP line 4 is no valid UTF-8"},
      {"no columns", 6, "0", 5, "BBSDEV.DRP line 6 is no number from 1 to 65535"},
      {"rows with a leading zero", 7, "025", 5, "BBSDEV.DRP line 7 is no number"},
      {"ANSI in lower case", 8, "y", 5, "BBSDEV.DRP line 8 is neither Y nor N"},
      {"a CTerm version 1.", 10, "1.", 5, "BBSDEV.DRP line 10 is no dotted version"},
      {"a logoff without its Z", 11, "2026-12-26T22:00:00", 5, "BBSDEV.DRP line 11 is no time"},
      {"the 30th of February", 11, "2027-02-30T10:00:00Z", 5, "BBSDEV.DRP line 11 is no time"},
      {"an unknown character set", 12, "KLINGON", 5, "BBSDEV.DRP line 12 names no known character set"},
      {"no language tag", 13, "en_US", 5, "BBSDEV.DRP line 13 is no language tag"},
      {"no software", 14, "", 5, "BBSDEV.DRP line 14 is empty"},
      {"a level that is no number", 17, "admin", 5, "BBSDEV.DRP line 17 is no security level"},
      {"a node past 2^64", 18, "18446744073709551616", 5, "BBSDEV.DRP line 18 is no node number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = GoodLines();
    lines[static_cast<std::size_t>(c.line - 1)] = c.value;
    const auto [error, why] = Breach(Bytes(lines));
    EXPECT_EQ(error, c.error) << why;
    // Only the start is compared, so a case may leave out the end of the message; an empty `why`
    // matches any words.
    EXPECT_EQ(why.substr(0, c.why.size()), c.why);
  }

  // The file's own bytes.
  const std::string good = Bytes(GoodLines());
  // 18 lines, the last one gone: too short is error 62, where a broken rule is 5.
  std::vector<std::string> short_lines = GoodLines();
  short_lines.pop_back();
  const std::vector<std::pair<std::string, std::pair<int, std::string>>> files = {
      {good, {0, ""}},
      {Bytes(GoodLines(), "\n"), {0, ""}},
      {Bytes(short_lines), {62, ""}},
      {good.substr(0, good.size() - 2), {5, "BBSDEV.DRP does not end with LF"}},
      {"\xEF\xBB\xBF" + good, {5, "BBSDEV.DRP begins with a byte order mark"}},
      {good + "extra\r\n", {5, "BBSDEV.DRP of version 1.0 has more than 19 lines"}},
      {Bytes(GoodLines(), "\r"), {5, "BBSDEV.DRP line 1 holds a CR that ends no line"}},
      {good.substr(0, 5) + "\r" + good.substr(5), {5, "BBSDEV.DRP line 2 holds a CR"}},
      {good.substr(0, 5) + std::string(1, '\0') + good.substr(5), {5, "BBSDEV.DRP line 2 holds a NUL"}},
      {good.substr(0, 5) + "\x1A" + good.substr(5), {5, "BBSDEV.DRP line 2 holds a control character"}},
      {good + std::string(4096, ' '), {5, "BBSDEV.DRP is larger than 4 KiB"}},
  };
  for (const auto& [bytes, expected] : files) {
    const auto [error, why] = Breach(bytes);
    EXPECT_EQ(error, expected.first) << why;
    EXPECT_EQ(why.substr(0, expected.second.size()), expected.second);
  }
}

// Here the files are good, and what counts is the value each line leaves in the caller record,
// then which comm types make the caller local.
TEST(BbsdevTest, TheFieldsOfTheCaller) {
  struct Case {
    std::string name;
    std::vector<std::pair<int, std::string>> set;
    CallerField field;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"no logoff: 546 minutes", {}, CallerField::kMinutes, "546"},
      {"logoff in 90 seconds: rounded up", {{11, "2026-12-26T21:06:39Z"}}, CallerField::kMinutes, "2"},
      {"logoff in an hour", {{11, "2026-12-26T22:05:09Z"}}, CallerField::kMinutes, "60"},
      {"logoff past", {{11, "2026-12-26T20:00:00Z"}}, CallerField::kMinutes, "0"},
      {"a sysop", {{17, "sysop"}}, CallerField::kSecurity, "255"},
      {"a co-sysop", {{17, "cosysop"}}, CallerField::kSecurity, "254"},
      {"a level", {{17, "30"}}, CallerField::kSecurity, "30"},
      {"a name in code page 437",
       {{4, "J\xC3\xA9r\xC3\xB4me \xE2\x96\x91"}},
       CallerField::kAlias,
       "J\x82r\x93me \xB0"},
      {"a character it lacks", {{4, "Ren\xC3\xA9\xE2\x82\xAC"}}, CallerField::kAlias, "Ren\x82?"},
      {"the encoding", {}, CallerField::kEncoding, "UTF-8"},
      {"the node", {}, CallerField::kNode, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = GoodLines();
    for (const auto& [n, text] : c.set) lines[static_cast<std::size_t>(n - 1)] = text;
    CallerRecord caller;
    // A refused file ends the test here, before a field of a half-filled record is compared.
    ASSERT_EQ(ErrorOf([&] { ReadBbsdev(Bytes(lines), kNow, caller); }), 0);
    EXPECT_EQ(caller.Get(c.field), c.value);
  }
  const std::vector<std::pair<std::string, bool>> comm = {
      {"local", true}, {"stdio", false}, {"socket", false}, {"serial", false}};
  for (const auto& [type, local] : comm) {
    std::vector<std::string> lines = GoodLines();
    lines[1] = type;
    if (type == "socket" || type == "serial") lines[2] = "5";
    CallerRecord caller;
    ReadBbsdev(Bytes(lines), kNow, caller);
    EXPECT_EQ(caller.local(), local) << type;
  }
}

// A file formed from a caller passes the strict readers' own checks, or is
// refused before anything is written.
TEST(BbsdevTest, TheFileFormed) {
  CallerRecord caller;
  caller.Set(CallerField::kAlias, std::string("J\x82r\x93me"), {10});
  caller.Set(CallerField::kMinutes, std::string("45"), {19});
  FormingContext context;
  context.now.epoch_seconds = kNow;
  // Captures by reference, so that each call forms the file anew from `caller` and `context` as
  // they stand, with the changes made further down.
  auto texts = [&] {
    std::vector<std::string> out;
    for (const FormedLine& line : BbsdevLines(caller, context)) out.push_back(line.text);
    return out;
  };
  std::vector<std::string> lines = texts();
  // Asserted, not expected: the indexes below would run past the end of a shorter file.
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[1], "stdio");
  EXPECT_EQ(lines[3], "J\xC3\xA9r\xC3\xB4me") << "code page 437 as UTF-8";
  EXPECT_EQ(lines[4], "J\xC3\xA9r\xC3\xB4me") << "the user key: the alias where there is no number";
  // 45 minutes after 21:05:09. Reading the file back at the same instant must give 45 again, with
  // nothing lost to rounding.
  EXPECT_EQ(lines[10], "2026-12-26T21:50:09Z");
  EXPECT_EQ(lines[11], "IBM437");
  CallerRecord back;
  ReadBbsdev(Bytes(lines), kNow, back);
  EXPECT_EQ(back.Get(CallerField::kMinutes), "45");

  caller.Set(CallerField::kMinutes, std::string("546"), {19});
  EXPECT_EQ(texts()[10], "") << "no limit";
  // Stays set for the cases below, which are therefore all formed for a socket.
  context.socket = 7;
  EXPECT_EQ(texts()[1], "socket");
  EXPECT_EQ(texts()[2], "7");

  // What another writer's fields become: numbers read as every writer
  // reads them and written without leading zeros, the two names of the
  // character set the strict readers take, names cut as DOOR.SYS cuts them.
  struct Case {
    std::string name;
    CallerField field;
    std::string value;
    int line;
    std::string written;
  };
  // In UTF-8 the cut falls inside the é, after five blanks.
  const std::string long_name = std::string(71, 'x') + "     \x82x";
  // Names are cut to 77 bytes of UTF-8. `long_name` takes 71 + 5 + 2 + 1 = 79 bytes, and its é
  // fills the 77th and 78th, so the cut moves back before the é; the five blanks then at the end
  // go too, as a line may not end with white space, and 71 bytes remain.
  const std::vector<Case> cases = {
      {"a user number with leading zeros", CallerField::kUserNumber, "007", 5, "7"},
      {"minutes with leading zeros", CallerField::kMinutes, "0045", 11, "2026-12-26T21:50:09Z"},
      {"a level with a leading zero", CallerField::kSecurity, "010", 17, "10"},
      {"a node with a leading zero", CallerField::kNode, "03", 18, "3"},
      {"rows with a leading zero", CallerField::kRows, "025", 7, "25"},
      {"a level that is no number", CallerField::kSecurity, "high", 17, "0"},
      {"UTF8", CallerField::kEncoding, "UTF8", 12, "UTF-8"},
      {"utf-8", CallerField::kEncoding, "utf-8", 12, "UTF-8"},
      {"ibm437", CallerField::kEncoding, "ibm437", 12, "IBM437"},
      {"CP437", CallerField::kEncoding, "CP437", 12, "IBM437"},
      {"437", CallerField::kEncoding, "437", 12, "IBM437"},
      {"a long alias", CallerField::kAlias, std::string(78, 'a'), 4, std::string(77, 'a')},
      {"a long alias, cut inside a character", CallerField::kAlias, long_name, 4, std::string(71, 'x')},
      {"a long software", CallerField::kSoftware, std::string(4000, 's'), 14, std::string(77, 's')},
      {"a long board", CallerField::kBbsName, std::string(100, 'b'), 15, std::string(77, 'b')},
      {"a long sysop", CallerField::kSysopName, std::string(100, 'v'), 16, std::string(77, 'v')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallerRecord formed = caller;
    // Replaces the 546 set above, and comes before the case's own field so that the case with
    // "0045" minutes still wins.
    formed.Set(CallerField::kMinutes, std::string("45"), {19});
    formed.Set(c.field, std::string(c.value), {3});
    std::vector<FormedLine> out;
    ASSERT_EQ(ErrorOf([&] { out = BbsdevLines(formed, context); }), 0);
    const FormedLine& line = out[static_cast<std::size_t>(c.line - 1)];
    EXPECT_EQ(line.text, c.written);
    const bool cut = c.line == 4 || (c.line >= 14 && c.line <= 16);
    // `cut_from` tells the length of the whole text in UTF-8, not what is left of it: 79 for
    // `long_name`, though 71 are written. It is 0 where nothing was cut.
    EXPECT_EQ(line.cut_from, cut ? Cp437ToUtf8(c.value).size() : 0u);
  }

  // Well formed as a dotted version, so that only its size can be refused: this line alone reaches
  // the limit, and the other lines take the file past it.
  std::string long_version = "1";
  while (long_version.size() < kBbsdevMaxBytes) long_version += ".1";
  const std::vector<std::pair<CallerField, std::string>> refused = {
      {CallerField::kEncoding, "IBM850"},
      {CallerField::kAlias, "J\x07"},
      {CallerField::kAlias, ""},
      {CallerField::kUserKey, std::string(78, 'k')},  // never cut: doors key their saves on it
      {CallerField::kCterm, long_version},            // past 4 KiB
  };
  for (const auto& [field, value] : refused) {
    // A fresh copy for each case, so that one bad field cannot cause the next refusal.
    CallerRecord bad = caller;
    bad.Set(field, std::string(value), {1});
    EXPECT_EQ(ErrorOf([&] { BbsdevLines(bad, context); }), 5) << value.substr(0, 20);
  }
}

}  // namespace
}  // namespace paxlor
