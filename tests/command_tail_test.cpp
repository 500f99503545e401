#include "run/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace paxlor {
namespace {

// The tail keeps its letter case: a path is looked up as typed first, and
// upper-cased part by part only when that finds nothing.
TEST(CommandTailTest, ReadsTheTailIntoTheHomePath) {
  struct Case {
    std::string tail;
    std::string home_path;  // empty: the usage path
  };
  const std::vector<Case> cases = {
      {" c:\\bbs", "c:\\bbs\\"},
      {" C:\\BBS\\", "C:\\BBS\\"},
      {" C:\\BBS  ", "C:\\BBS  \\"},  // trailing blanks stay
      {"", ""},
      {"    ", ""},     // blanks only: usage
      {" \t", "\t\\"},  // a tab is not a blank
      {" /home/sysop/bbs", "/home/sysop/bbs\\"},
      {" /srv/\x84"
       "bbs",
       "/srv/\x84"
       "bbs\\"},  // cp437 a-umlaut stays as it is
      {" /srv/bbs\rignored", "/srv/bbs\\"},
      {std::string(" /srv/bbs\0ignored", 17), "/srv/bbs\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    const std::string text = TypedText(c.tail);
    if (c.home_path.empty())
      EXPECT_TRUE(text.empty());
    else
      EXPECT_EQ(HomePath(text), c.home_path);
  }
}

TEST(CommandTailTest, ArgumentsJoinWithSingleBlanks) {
  const char* two[] = {"/srv/my", "bbs"};
  EXPECT_EQ(JoinedTail(two), " /srv/my bbs");
  EXPECT_EQ(JoinedTail({}), "");
}

TEST(CommandTailTest, HelpAndVersionOnlyAsTheWholeTail) {
  const char* help[] = {"--help"};
  const char* short_help[] = {"-h"};
  const char* dos_help[] = {"/?"};
  const char* version[] = {"--version"};
  const char* path[] = {"--HELP"};
  const char* two[] = {"--help", "x"};
  EXPECT_EQ(ClassifyTail(help), TailKind::kHelp);
  EXPECT_EQ(ClassifyTail(short_help), TailKind::kHelp);
  EXPECT_EQ(ClassifyTail(dos_help), TailKind::kHelp);
  EXPECT_EQ(ClassifyTail(version), TailKind::kVersion);
  EXPECT_EQ(ClassifyTail(path), TailKind::kHomePath);
  EXPECT_EQ(ClassifyTail(two), TailKind::kHomePath);
}

// The path stands before the first argument that is exactly "--"; all
// after it is the door's, options of this program's name included.
TEST(CommandTailTest, TheDoorIsWhatFollowsTheFirstDoubleDash) {
  struct Case {
    std::vector<const char*> arguments;
    std::string path;
    bool door_given;
    std::vector<std::string> door;
  };
  const std::vector<Case> cases = {
      {{"/srv/my", "bbs"}, "/srv/my bbs", false, {}},
      {{"--write", "DOOR.SYS", "/bbs", "--", "./game", "--help", "--", "/?"},
       "/bbs",
       true,
       {"./game", "--help", "--", "/?"}},
      {{"/srv/my", "--", "bbs"}, "/srv/my", true, {"bbs"}},
      {{"/srv/my -- bbs"}, "/srv/my -- bbs", false, {}},
      {{"/bbs", "--"}, "/bbs", true, {}},
      {{"--", "./game"}, "", true, {"./game"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const TailOptions options = ReadOptions(c.arguments);
    EXPECT_EQ(TypedPath(options.rest), c.path);
    EXPECT_EQ(options.door_given, c.door_given);
    EXPECT_EQ(options.door, c.door);
  }
}

}  // namespace
}  // namespace paxlor
