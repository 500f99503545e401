// Whole runs against what only a POSIX node directory holds: FIFOs,
// devices and sockets under the program's names, few descriptors, the
// choice between spellings, directories that cannot be listed, and the
// hard and symbolic links of other users.
#include <gtest/gtest.h>

#include "node_directory_fixture.h"

namespace paxlor {
namespace {

TEST_F(NodeDirectoryTest, FewDescriptorsGiveAConversionOr67) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
  WriteCaller();
  for (int limit : {4, 5, 6}) {
    SCOPED_TRACE(limit);
    unlink((Node() + "/DOORFILE.SR").c_str());
    const test::ProcessResult run = Run({.descriptors = limit, .timeout_seconds = 10});
    EXPECT_TRUE(run.status == 0 || run.status == 67) << run.status;
    if (run.status == 0) {
      EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR"), kDropFile);
    }
  }
}

TEST_F(NodeDirectoryTest, TheNewestSpellingOfTheDoorInformationIsRead) {
  WriteFile(Home() + "/SFDOORS.DAT", test::DoorInfo({"1", "OLD CALLER", "", "", "2400", "1", "45"}));
  WriteFile(Home() + "/sfdoors.dat", test::DoorInfo(test::TypicalCaller()));
  const timespec older[2] = {{1'000'000, 0}, {1'000'000, 0}};
  utimensat(AT_FDCWD, (Home() + "/SFDOORS.DAT").c_str(), older, 0);
  WriteFile(Node() + "/doorfile.sr", "OLD CALLER\r\n");
  ASSERT_EQ(Run().status, 0);
  EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR"), kDropFile);
  EXPECT_EQ(ReadFile(Node() + "/doorfile.sr"), kDropFile);
}

// A name is looked at before it is opened for writing: a FIFO under it is
// refused without being opened, so a reader waiting on it never wakes.
TEST_F(NodeDirectoryTest, ASpecialFileIsRefusedBeforeItIsOpened) {
  WriteCaller();
  const std::string fifo = Node() + "/DOORFILE.SR";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const pid_t reader = fork();
  if (reader == 0) {
    const int fd = open(fifo.c_str(), O_RDONLY);  // waits for a writer
    _exit(fd >= 0 ? 0 : 1);
  }
  usleep(100'000);
  EXPECT_EQ(Run().status, 75);
  int status = 0;
  EXPECT_EQ(waitpid(reader, &status, WNOHANG), 0) << "the FIFO was opened for writing";
  kill(reader, SIGKILL);
  waitpid(reader, &status, 0);
}

// Directories that may be searched but not listed, as a sysop's home often
// is (mode 0711): the path as typed, or in upper case, is found without a
// listing.
TEST_F(NodeDirectoryTest, DirectoriesThatCannotBeListedAreSearched) {
  if (geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  chmod(root.path().c_str(), 0755);
  chmod(Node().c_str(), 0777);
  struct Case {
    std::string directory;  // made under root, mode 0711
    std::string home;       // made in it
    std::string tail;       // under root
  };
  for (const Case& c : {Case{"sysop", "bbs", "sysop/bbs"}, Case{"UPPER", "BBS", "upper/bbs"}}) {
    SCOPED_TRACE(c.tail);
    mkdir((root / c.directory).c_str(), 0711);
    mkdir((root / c.directory + "/" + c.home).c_str(), 0755);
    WriteFile(root / c.directory + "/" + c.home + "/SFDOORS.DAT", test::DoorInfo(test::TypicalCaller()));
    test::ProcessLimits limits;
    limits.user = test::kNobody;
    const test::ProcessResult run = RunRedirected({root / c.tail}, Node(), {}, limits);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR"), kDropFile);
    unlink((Node() + "/DOORFILE.SR").c_str());
  }
}

// A node directory that may be written but not listed: the files are
// written under their own names, and a failure is still logged.
TEST_F(NodeDirectoryTest, ANodeDirectoryThatCannotBeListedIsWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  chmod(root.path().c_str(), 0755);
  chown(Node().c_str(), test::kNobody, test::kNobody);
  chmod(Node().c_str(), 0300);
  WriteCaller();
  test::ProcessLimits limits;
  limits.user = test::kNobody;
  const test::ProcessResult run = RunRedirected({Home()}, Node(), {}, limits);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR"), kDropFile);
  const test::ProcessResult failed = RunRedirected({root / "missing"}, Node(), {}, limits);
  EXPECT_EQ(failed.status, 76);
  EXPECT_EQ(ReadFile(Node() + "/PAXLOR.ERR").rfind("Error Number 76  Occurred At ", 0), 0u);
}

// A second hard link to a file of the running user (or root) under one of
// the program's names, in a node directory where others can make entries,
// may have been planted there: it is refused, and the file it links to is
// left alone.  In a directory only the running user can write to, such a
// link is the sysop's own.
TEST(HardLinkTest, IsRefusedWhereOthersCanMakeEntries) {
  if (geteuid() != 0) GTEST_SKIP() << "a directory of another owner needs root";
  struct Case {
    std::string name;
    mode_t mode;
    uid_t owner;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"world-writable", 0777, 0, true},          {"sticky", 01777, 0, true},
      {"group-writable", 0775, 0, true},          {"another owner's", 0755, test::kNobody, true},
      {"the running user's own", 0755, 0, false},
  };
  struct Name {
    std::string file;  // in the node directory
    bool failing_run;  // linked under the log: the run must fail to append
    bool read;         // linked under the drop file that is read
  };
  const std::vector<Name> names = {{"DOORFILE.SR", false, false},
                                   {"doorfile.sr", false, false},
                                   {"PAXLOR.ERR", true, false},
                                   {"door32.sys", false, true}};
  for (const Case& c : cases) {
    for (const Name& n : names) {
      SCOPED_TRACE(c.name + " directory, " + n.file);
      test::TempDir root;
      chmod(root.path().c_str(), 0755);
      const std::string node = root / "node";
      mkdir((root / "bbs").c_str(), 0755);
      mkdir(node.c_str(), 0755);
      WriteFile(root / "bbs/SFDOORS.DAT", test::DoorInfo(test::TypicalCaller()));
      const std::string victim = root / "victim";
      const std::string victim_text =
          n.read ? "2\r\n-1\r\n38400\r\nBBS\r\n1\r\nSecret\r\nsecret\r\n10\r\n45\r\n1\r\n" : "victim\n";
      WriteFile(victim, victim_text);
      ASSERT_EQ(link(victim.c_str(), (node + "/" + n.file).c_str()), 0);
      ASSERT_EQ(chown(node.c_str(), c.owner, c.owner), 0);
      ASSERT_EQ(chmod(node.c_str(), c.mode), 0);
      const std::string tail = n.failing_run ? root / "missing"
                               : n.read      ? node + "/door32.sys"
                                             : root / "bbs";
      const test::ProcessResult run = RunRedirected({tail}, node);
      if (!c.refused) {
        EXPECT_EQ(run.status, n.failing_run ? 76 : 0) << run.output;
        continue;
      }
      EXPECT_EQ(run.status, n.failing_run ? 255 : 75) << run.output;
      EXPECT_EQ(ReadFile(victim), victim_text);
      if (n.read) {
        EXPECT_FALSE(test::Exists(node + "/DOORFILE.SR")) << "nothing read from the link";
      }
    }
  }
}

// Links and files that another user planted in a node directory that
// others may write to: a world-writable one, and a sticky one (where the
// kernel guards links only when the follower is not their owner).
class PlantedLinkTest : public ::testing::TestWithParam<mode_t> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "planting as another user needs root";
    chmod(root.path().c_str(), 0755);
    mkdir(Home().c_str(), 0755);
    mkdir(Node().c_str(), 0755);
    chmod(Node().c_str(), GetParam());
    WriteFile(Home() + "/SFDOORS.DAT", test::DoorInfo(test::TypicalCaller()));
    WriteFile(root / "victim", "victim\n");
  }
  std::string Home() const { return root / "bbs"; }
  std::string Node() const { return root / "node"; }
  // Does `plant` as the user nobody.
  template <typename Plant>
  void AsNobody(Plant plant) {
    const pid_t child = fork();
    if (child == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(test::kNobody) != 0 || setuid(test::kNobody) != 0) _exit(2);
      _exit(plant() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  test::ProcessResult Run(const std::string& tail) { return RunRedirected({tail}, Node()); }
  test::TempDir root;
};

TEST_P(PlantedLinkTest, ALinkToAnotherFileIsRefused) {
  const std::string victim = root / "victim";
  AsNobody([&] { return symlink(victim.c_str(), (Node() + "/doorfile.sr").c_str()) == 0; });
  const test::ProcessResult run = Run(Home());
  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(ReadFile(victim), "victim\n");
}

TEST_P(PlantedLinkTest, NothingIsCreatedThroughADanglingLink) {
  const std::string target = root / "created";
  AsNobody([&] { return symlink(target.c_str(), (Node() + "/DOORFILE.SR").c_str()) == 0; });
  EXPECT_EQ(Run(Home()).status, 75);
  EXPECT_FALSE(test::Exists(target));
}

TEST_P(PlantedLinkTest, TheLogIsNeverAppendedThroughAPlantedLink) {
  const std::string victim = root / "victim";
  AsNobody([&] { return symlink(victim.c_str(), (Node() + "/PAXLOR.ERR").c_str()) == 0; });
  const test::ProcessResult run = Run(root / "missing");
  EXPECT_EQ(run.status, 255) << run.output;
  EXPECT_NE(run.output.find("Path/File access error in line"), std::string::npos);
  EXPECT_EQ(ReadFile(victim), "victim\n");
}

TEST_P(PlantedLinkTest, APlantedDropFileIsNeverRead) {
  const std::string secret = root / "secret";
  WriteFile(secret, test::DoorInfo({"2", "-1", "38400", "BBS", "1", "secret", "SECRET LINE"}, 11));
  chmod(secret.c_str(), 0600);
  AsNobody([&] { return symlink(secret.c_str(), (Node() + "/door32.sys").c_str()) == 0; });
  EXPECT_EQ(Run(Node() + "/door32.sys").status, 75);
  EXPECT_FALSE(test::Exists(Node() + "/DOORFILE.SR"));
}

// Another user's regular file may be a hard link to anything.
TEST_P(PlantedLinkTest, AnotherUsersFileIsRefused) {
  AsNobody([&] {
    const int fd = open((Node() + "/DoorFile.Sr").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    return fd >= 0 && close(fd) == 0;
  });
  EXPECT_EQ(Run(Home()).status, 75);
}

// A sysop's own link, made by the user that runs the door, still works.
TEST_P(PlantedLinkTest, TheSysopsOwnLinkIsFollowed) {
  ASSERT_EQ(symlink("DOORFILE.SR", (Node() + "/doorfile.sr").c_str()), 0);
  EXPECT_EQ(Run(Home()).status, 0);
  EXPECT_EQ(ReadFile(Node() + "/doorfile.sr"), kDropFile);
  ASSERT_EQ(symlink((Home() + "/SFDOORS.DAT").c_str(), (Node() + "/SFDOORS.DAT").c_str()), 0);
  EXPECT_EQ(Run(Node() + "/sfdoors.dat").status, 0) << "a link to the drop file read";
}

INSTANTIATE_TEST_SUITE_P(Directories, PlantedLinkTest, ::testing::Values(0777, 01777),
                         [](const auto& info) { return info.param == 0777 ? "world_writable" : "sticky"; });

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileTest,
                         ::testing::Values("fifo", "/dev/zero", "/dev/urandom", "socket"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '/');
                           return name;
                         });

}  // namespace
}  // namespace paxlor
