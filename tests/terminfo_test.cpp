// The terminfo reader: every entry of this machine's database read as
// ncurses reads it, the parameter language as tparm runs it, the built-in
// entries, and entries and capabilities made to do harm.
#include "platform/terminfo.h"

#include <curses.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/terminfo_entry.h"
#include "console/terminfo_parameters.h"

// term.h names hundreds of capabilities as macros; these two meet ours.
#undef lines
#undef columns

namespace paxlor {
namespace {

// tigetstr returns null for an absent or cancelled string and -1 for a name that is no string
// capability. Both become the empty string, which is also what TerminfoEntry gives for a missing
// one, so the two can be compared directly.
std::string Ncurses(char* value) {
  return value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1 ? std::string() : value;
}

struct Capability {
  TerminfoString ours;
  const char* name;
};
// Both the database test and the built-in test walk this table, so a capability added here is
// compared in each.
constexpr Capability kStrings[] = {
    {TerminfoString::kBell, "bel"},           {TerminfoString::kClear, "clear"},
    {TerminfoString::kClearToEnd, "ed"},      {TerminfoString::kCursorMove, "cup"},
    {TerminfoString::kHome, "home"},          {TerminfoString::kHideCursor, "civis"},
    {TerminfoString::kNormalCursor, "cnorm"}, {TerminfoString::kEnterAltCharset, "smacs"},
    {TerminfoString::kBlink, "blink"},        {TerminfoString::kBold, "bold"},
    {TerminfoString::kAttributesOff, "sgr0"}, {TerminfoString::kAltCharsetMap, "acsc"},
    {TerminfoString::kForeground, "setaf"},   {TerminfoString::kBackground, "setab"},
};

// Collects names from the layout root/directory/entry. A set is used because several roots may
// hold the same name; roots or directories that cannot be opened are skipped.
std::set<std::string> DatabaseNames() {
  std::set<std::string> names;
  for (const char* root : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    DIR* letters = opendir(root);
    if (letters == nullptr) continue;
    while (const dirent* letter = readdir(letters)) {
      if (letter->d_name[0] == '.') continue;
      DIR* entries = opendir((std::string(root) + "/" + letter->d_name).c_str());
      if (entries == nullptr) continue;
      while (const dirent* entry = readdir(entries))
        if (entry->d_name[0] != '.') names.insert(entry->d_name);
      closedir(entries);
    }
    closedir(letters);
  }
  return names;
}

// Each entry ncurses loads, this reader loads from the same file, with the
// same capabilities, and its parameters come out as tparm fills them in.
TEST(TerminfoTest, EveryEntryOfTheDatabaseReadsAsNcursesReadsIt) {
  // Without these variables both readers search their default places rather than a directory
  // chosen by whoever runs the tests.
  unsetenv("TERMINFO");
  unsetenv("TERMINFO_DIRS");
  // setupterm wants a descriptor for its terminal; this one keeps it away from the terminal the
  // tests run on.
  const int null = open("/dev/null", O_WRONLY);
  const std::set<std::string> names = DatabaseNames();
  // Guards against a loop over few or no names, which would pass without having compared much.
  ASSERT_GT(names.size(), 1000U) << "is ncurses-term installed?";
  int compared = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    int status = 0;
    TERMINAL* const previous = cur_term;
    // Given a status pointer, setupterm returns an error for an entry it cannot load instead of
    // printing a message and exiting.
    const bool loaded = setupterm(name.c_str(), null, &status) == OK;
    // Each successful setupterm makes a new current terminal, and without this the old ones would
    // pile up over the whole database. The second test keeps the current one from being freed when
    // the load failed.
    if (previous != nullptr && previous != cur_term) del_curterm(previous);
    const terminfo::Found found = terminfo::Find(name);
    // This holds in both directions: an entry that ncurses refuses must not be reported as read
    // from the database either.
    ASSERT_EQ(found.source == terminfo::Source::kDatabase, loaded);
    if (!loaded) continue;
    ++compared;
    const TerminfoEntry& entry = *found.entry;
    for (const Capability& c : kStrings)
      ASSERT_EQ(std::string(entry.String(c.ours)), Ncurses(tigetstr(c.name))) << c.name;
    // tigetnum tells a cancelled or absent number, -1, from a name that is no number, -2; std::max
    // folds both into -1.
    ASSERT_EQ(entry.Number(TerminfoNumber::kColours), std::max(-1, tigetnum("colors")));
    ASSERT_EQ(entry.Flag(TerminfoFlag::kGeneric), tigetflag("gn") == 1);
    const std::string cup = Ncurses(tigetstr("cup"));
    for (auto [row, column] : {std::pair{0, 0}, {4, 9}, {24, 79}, {99, 120}}) {
      if (cup.empty()) break;
      ASSERT_EQ(ExpandParameters(cup, row, column), Ncurses(tiparm(cup.c_str(), row, column))) << row;
    }
    for (const char* name_of : {"setaf", "setab"}) {
      const std::string colour = Ncurses(tigetstr(name_of));
      if (colour.empty()) continue;
      // The values lie on both sides of 8 and 16, where a capability such as `xterm_setaf` in the
      // next test changes its form.
      for (int n : {0, 1, 7, 8, 9, 15, 16, 100, 255})
        ASSERT_EQ(ExpandParameters(colour, n), Ncurses(tiparm(colour.c_str(), n))) << name_of << " " << n;
    }
  }
  // The earlier check counts names; this one counts the entries that ncurses really loaded and
  // that were compared.
  EXPECT_GT(compared, 1000);
  close(null);
}

TEST(TerminfoTest, ParametersAreFilledInAsTparmFillsThem) {
  struct Case {
    const char* capability;
    int first;
    int second;
    std::string out;
  };
  // Picks one of three forms. 3 is below 8 and gives "33"; 10 is below 16 and gives "9" followed
  // by 10 - 8 = 2, so "92"; 200 falls through to "38;5;200".
  const char* const xterm_setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  const char* const chain = "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;";
  // In the third case %' ' pushes 32, so the parameters 1 and 2 are sent as the characters 33 and
  // 34, '!' and '"'. The case with %Pa and %PZ stores 3 and 4 in two variables and adds them up
  // again to 7.
  const std::vector<Case> cases = {
      {"\x1b[%i%p1%d;%p2%dH", 4, 9, "\x1b[5;10H"},
      {"\x1b[%i%d;%dH", 4, 9, "\x1b[5;10H"},  // termcap style: no %p
      {"\x1b=%p1%' '%+%c%p2%' '%+%c", 1, 2, "\x1b=!\""},
      {xterm_setaf, 3, 0, "\x1b[33m"},
      {xterm_setaf, 10, 0, "\x1b[92m"},
      {xterm_setaf, 200, 0, "\x1b[38;5;200m"},
      {chain, 1, 0, "one"},
      {chain, 2, 0, "two"},
      {chain, 3, 0, "other"},
      {"%p1%02d|%p1%x|%p1%X|%p1%o|%p1%:-4d|", 10, 0, "10|a|A|12|10  |"},
      {"%p1%p2%*%d %p1%p2%-%d %p1%p2%m%d %p1%p2%&%d %p1%p2%|%d %p1%p2%^%d", 12, 5, "60 7 2 4 13 9"},
      {"%p1%!%d %p1%~%d %p1%p2%>%d %p1%p2%<%d %p1%p2%A%d %p1%{0}%O%d", 0, 1, "1 -1 0 1 0 0"},
      {"%p1%Pa%p2%PZ%gZ%ga%+%d", 3, 4, "7"},
      {"%{65}%c%'B'%c%%", 0, 0, "AB%"},
      {"%p1%c", 0, 0, "\200"},  // never a NUL
      {"%p1%{0}%/%d %p1%{0}%m%d", 7, 0, "0 0"},
      {"%{99999999999}%d", 0, 0, "2147483647"},
      {"%d%d%d", 0, 0, "000"},  // termcap style: the parameters in order
      {"%?%p1%t", 0, 0, ""},    // unfinished conditionals end the text
      {"%?%p1%tyes", 1, 0, "yes"},
      {"%e%;", 0, 0, ""},
      {"%p9%d%p0%d%gY%gy%d", 1, 2, "000"},                 // no parameter 0: nothing pushed
      {"%i%p1%d %p2%d", 0x7FFFFFFF, -1, "-2147483648 0"},  // numbers wrap in 32 bits
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpandParameters(c.capability, c.first, c.second), c.out) << c.capability;
}

TEST(TerminfoTest, ACapabilityMadeToDoHarmIsBounded) {
  std::string deep;
  // A thousand values are pushed before the first is taken off, far more than a real capability
  // needs.
  for (int i = 0; i < 1000; ++i) deep += "%p1";
  for (int i = 0; i < 1000; ++i) deep += "%d";
  std::string wide;
  // Each conversion asks for a field tens of thousands of characters wide or more, though the
  // template itself stays short.
  for (int i = 0; i < 100; ++i) wide += "%p1%99999d%:-99.99x";
  // The last two reach the edge of int arithmetic: -2147483648 divided by -1 does not fit an int,
  // nor does 2147483647 multiplied by itself.
  for (const std::string& capability :
       {deep, wide, std::string(5000, 'x'), std::string("%{-2147483648}%{-1}%/%d"),
        std::string("%p1%p1%*%p1%*%d")}) {
    const std::string out = ExpandParameters(capability, 0x7FFFFFFF, -1);
    // The limit applies to the expanded text, so the capability of 5000 plain characters has to
    // come out shortened as well.
    EXPECT_LE(out.size(), 1024U);
  }
}

// An entry assembled in the legacy form, to be spoilt by the cases below.
struct Assembled {
  std::string names = "test|a test entry";
  // Only the seventh flag is set, and the test below reads it as kGeneric.
  std::vector<char> flags = {0, 0, 0, 0, 0, 0, 1};
  std::vector<int> numbers = {80, -1, 24};
  // Offsets into `table`: 0 is "abc" and 4 is "defg", while -1 marks an absent string and -2 a
  // cancelled one.
  std::vector<int> offsets = {0, 4, -1, -2};
  // The length is given because the literal holds NULs: 3 + 1 + 4 + 1 = 9 bytes. Without it the
  // string would end after "abc".
  std::string table = std::string("abc\0defg\0", 9);
  int magic = 0432;

  std::string Bytes() const {
    std::string out;
    const auto put = [&](int value, int size) {
      // Low byte first, whatever the machine's own order; -1 in two bytes comes out as FF FF.
      for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    // The magic number decides the width: 0432 is the legacy form with 16-bit numbers, and 01036,
    // used below, has 32-bit ones.
    const int number_size = magic == 0432 ? 2 : 4;
    // The header is six 16-bit fields, 12 bytes in all. The size of the names includes their
    // closing NUL.
    for (int value :
         {magic, static_cast<int>(names.size()) + 1, static_cast<int>(flags.size()),
          static_cast<int>(numbers.size()), static_cast<int>(offsets.size()), static_cast<int>(table.size())})
      put(value, 2);
    out += names;
    out += '\0';
    out.append(flags.begin(), flags.end());
    // Numbers start at an even offset. Here the header takes 12 bytes, the names 18 and the flags
    // 7, which makes 37, so one byte of padding follows.
    if (out.size() % 2 != 0) out += '\0';
    for (int number : numbers) put(number, number_size);
    for (int offset : offsets) put(offset, 2);
    return out + table;
  }
};

TEST(TerminfoTest, AnEntryIsReadOnlyWhereItIsWhole) {
  const Assembled good;
  const std::optional<TerminfoEntry> entry = TerminfoEntry::Parse(good.Bytes());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Name(), "test");
  EXPECT_TRUE(entry->Flag(TerminfoFlag::kGeneric));
  EXPECT_EQ(entry->String(TerminfoString::kBell), "defg");
  // The casts address a string by its position in the entry, so the test can reach slots that have
  // no name of their own here.
  EXPECT_EQ(entry->String(static_cast<TerminfoString>(0)), "abc");
  EXPECT_EQ(entry->String(static_cast<TerminfoString>(2)), "") << "absent";
  EXPECT_EQ(entry->String(static_cast<TerminfoString>(3)), "") << "cancelled";
  EXPECT_EQ(entry->String(TerminfoString::kBackground), "") << "past the entry's strings";
  EXPECT_EQ(entry->Number(static_cast<TerminfoNumber>(2)), 24);
  EXPECT_EQ(entry->Number(static_cast<TerminfoNumber>(1)), -1);
  // The entry holds only three numbers, so one beyond them reads as absent rather than as an
  // error.
  EXPECT_EQ(entry->Number(TerminfoNumber::kColours), -1);

  Assembled wide = good;
  wide.magic = 01036;
  // 70000 needs more than 16 bits, which shows that the wide form is in use. The negative -5 has
  // to read as absent, -1.
  wide.numbers = {80, 70000, -5};
  const std::optional<TerminfoEntry> extended = TerminfoEntry::Parse(wide.Bytes());
  ASSERT_TRUE(extended);
  EXPECT_EQ(extended->Number(static_cast<TerminfoNumber>(1)), 70000);
  EXPECT_EQ(extended->Number(static_cast<TerminfoNumber>(2)), -1);

  // Strings that leave the table, or never end inside it, are absent.
  Assembled outside = good;
  // The table has 9 bytes and no closing NUL. Offset 9 lies just past it, 30000 far outside, and 8
  // starts at the final 'h' with no end to find. Offset 3 points at the NUL after "abc" and is a
  // valid, empty string.
  outside.offsets = {9, 30000, 8, 3};
  outside.table = std::string("abc\0defgh", 9);
  const std::optional<TerminfoEntry> spoilt = TerminfoEntry::Parse(outside.Bytes());
  ASSERT_TRUE(spoilt);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(spoilt->String(static_cast<TerminfoString>(i)), "") << i;
  EXPECT_EQ(spoilt->String(static_cast<TerminfoString>(3)), "");

  const std::string bytes = good.Bytes();
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string bad_magic = bytes;
  bad_magic[0] = 'x';
  std::string negative = bytes;
  // Byte 9 is the high half of the fifth header field, so this sets the sign bit of the 16-bit
  // count.
  negative[9] = '\x80';  // the string count
  std::string unnamed = bytes;
  // The names start right after the 12-byte header, so their closing NUL is at 12 plus their
  // length.
  unnamed[12 + good.names.size()] = 'x';  // the names' NUL
  std::string counts_past = bytes;
  // Byte 10 is the low half of the last header field: the table now claims 64 bytes where 9
  // follow.
  counts_past[10] = '\x40';  // the table's size
  const std::vector<Case> cases = {
      {"empty", ""},
      {"a header cut short", bytes.substr(0, 11)},
      {"cut short", bytes.substr(0, bytes.size() - 1)},
      {"no magic", bad_magic},
      {"a negative count", negative},
      {"names without their end", unnamed},
      {"counts past the end", counts_past},
      {"larger than an entry may be", bytes + std::string(TerminfoEntry::kLargestEntry, '\0')},
  };
  for (const Case& c : cases) EXPECT_FALSE(TerminfoEntry::Parse(c.bytes)) << c.what;
}

// The built-in entries are the database's, byte for byte where the
// database has them, and the two names no database has are pc3.
TEST(TerminfoTest, TheBuiltInEntriesAreTheDatabases) {
  for (const char* name : {"pc3", "pcansi", "cons25", "ansi", "ansi.sys", "ansi-bbs", "syncterm"}) {
    SCOPED_TRACE(name);
    const std::optional<TerminfoEntry> built_in = BuiltInTerminfoEntry(name);
    ASSERT_TRUE(built_in);
    const std::string own = std::string(name) == "ansi-bbs" || std::string(name) == "syncterm" ? "pc3" : name;
    EXPECT_EQ(built_in->Name(), own);
    const terminfo::Found found = terminfo::Find(own);
    // Find can also answer with a built-in entry. Insisting on the database keeps the comparison
    // below from setting that entry against itself.
    ASSERT_EQ(found.source, terminfo::Source::kDatabase) << "is ncurses-term installed?";
    for (const Capability& c : kStrings)
      EXPECT_EQ(built_in->String(c.ours), found.entry->String(c.ours)) << c.name;
    EXPECT_EQ(built_in->Number(TerminfoNumber::kColours), found.entry->Number(TerminfoNumber::kColours));
  }
  EXPECT_FALSE(BuiltInTerminfoEntry("xterm"));
  EXPECT_FALSE(BuiltInTerminfoEntry("PC3")) << "terminal names have their letter case";
}

// The database as ncurses searches it, and names that would leave it.
TEST(TerminfoTest, TheSearchFollowsTheEnvironment) {
  char pattern[] = "/tmp/paxlor-terminfo-XXXXXX";
  // mkdtemp replaces the X's in `pattern` itself, which is why that is a writable array.
  const std::string root = mkdtemp(pattern);
  // Prints the source of pc3, renames it and compiles it into a private database, so the name can
  // be found only through the variables set below.
  const std::string compile =
      "infocmp pc3 | sed 's/^pc3|/paxlor-own|/' | tic -o '" + root + "/own' - 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  const std::string own = root + "/own/p/paxlor-own";
  struct Case {
    std::vector<std::pair<const char*, std::string>> environment;
    const char* name;
    terminfo::Source source;
    std::string path;
  };
  // The empty element in the TERMINFO_DIRS case stands for the default directories. The cases that
  // expect kNone with an empty path include names that climb out of the database or name no entry
  // at all.
  const std::vector<Case> cases = {
      {{{"TERMINFO", root + "/own"}}, "paxlor-own", terminfo::Source::kDatabase, own},
      {{{"TERMINFO_DIRS", "/nowhere::" + root + "/own"}}, "paxlor-own", terminfo::Source::kDatabase, own},
      {{{"HOME", root + "/home"}},
       "paxlor-own",
       terminfo::Source::kDatabase,
       root + "/home/.terminfo/p/paxlor-own"},
      {{{"TERMINFO", root + "/own"}}, "ansi-bbs", terminfo::Source::kBuiltIn, ""},
      {{{"TERMINFO", root + "/own"}, {"PAXLOR_TEST_NO_TERMINFO_DATABASE", "1"}},
       "paxlor-own",
       terminfo::Source::kNone,
       ""},
      {{{"PAXLOR_TEST_NO_TERMINFO_DATABASE", "1"}}, "pc3", terminfo::Source::kBuiltIn, ""},
      {{{"TERMINFO", root}}, "../own/p/paxlor-own", terminfo::Source::kNone, ""},
      {{}, "..", terminfo::Source::kNone, ""},
      {{}, "", terminfo::Source::kNone, ""},
      {{}, "dumb", terminfo::Source::kDatabase, "/lib/terminfo/d/dumb"},
  };
  // The HOME case needs the same compiled entry below .terminfo, so it is copied there before the
  // cases run.
  ASSERT_EQ(std::system(("mkdir -p '" + root + "/home/.terminfo' && cp -r '" + root + "/own/p' '" + root +
                         "/home/.terminfo/'")
                            .c_str()),
            0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty optional means that the variable was not set, which differs from being set to an
    // empty string. The values are copied because setenv may invalidate what getenv returned.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const auto& [variable, value] : c.environment) {
      const char* before = std::getenv(variable);
      saved.emplace_back(variable, before != nullptr ? std::optional<std::string>(before) : std::nullopt);
      setenv(variable, value.c_str(), 1);
    }
    const terminfo::Found found = terminfo::Find(c.name);
    // Everything is put back before the results are checked, so that each case starts from the
    // environment the test was given.
    for (const auto& [variable, value] : saved) {
      if (value)
        setenv(variable, value->c_str(), 1);
      else
        unsetenv(variable);
    }
    EXPECT_EQ(found.source, c.source);
    EXPECT_EQ(found.path, c.path);
  }
  std::system(("rm -rf '" + root + "'").c_str());
}

TEST(TerminfoTest, PaddingNeverReachesTheTerminal) {
  struct Case {
    const char* capability;
    const char* sent;
  };
  // A delay is removed only when it is complete: a number, perhaps with a fraction and the marks *
  // and /, between "$<" and ">". "$<>", "$<x>" and "$<5" fall short of that and are sent on as
  // ordinary text.
  const Case cases[] = {
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
      {"\x1b[1m$<2>", "\x1b[1m"},
      {"\x1b[L$<5*>", "\x1b[L"},
      {"\x1b[J$<2.5*/>x", "\x1b[Jx"},
      {"$<10/>\x1b[m", "\x1b[m"},
      {"$<>", "$<>"},
      {"$<x>", "$<x>"},
      {"$<5", "$<5"},
      {"price $", "price $"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutPadding(c.capability), c.sent) << c.capability;
}

}  // namespace
}  // namespace paxlor
