// The files a DOS door reads, read by a real DOS program in a real
// emulator: the tests' own door (tests/dos/door.asm, assembled with nasm)
// run in DOSBox with no window, on drives mounted as --drive maps them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"

namespace paxlor {
namespace {

using test::ReadFile;
using test::RunRedirected;
using test::WriteFile;

const std::string kDropFiles = PAXLOR_DROPFILES;

bool Installed(const std::string& command) {
  return std::system(("command -v " + command + " > /dev/null 2>&1").c_str()) == 0;
}

// Each door run: the node (a folder below the root), the drive letter its
// folder is on, and what the door found.
struct Node {
  std::string folder;  // below the root
  std::string input;   // the drop file read, of tests/dropfiles
  std::vector<std::string> options;
  std::vector<std::string> found;  // lines of RESULT.TXT
};

TEST(DosDoorTest, ADosProgramInDosboxReadsWhatTheDriveMapSays) {
  if (!Installed("dosbox") || !Installed("nasm"))
    GTEST_SKIP() << "dosbox and nasm are needed (Debian's dosbox and nasm; scripts/test installs them)";
  test::TempDir root;
  const std::string c = root / "c";
  const std::string d = root / "nodes";
  mkdir(c.c_str(), 0755);
  mkdir(d.c_str(), 0755);
  const std::string door = std::string(PAXLOR_DROPFILES) + "/../dos/door.asm";
  ASSERT_EQ(std::system(("nasm -f bin '" + door + "' -o '" + c + "/DOOR.COM'").c_str()), 0);
  const std::string remote = kDropFiles + "/synchronet-door-sys-remote/DOOR.SYS";
  const std::string local = kDropFiles + "/synchronet-door-sys-local-dos/DOOR.SYS";
  const std::vector<std::string> both = {"--drive", "C:=" + c, "--drive", "d:=" + d};
  const std::vector<Node> nodes = {
      {"c/NODE1", remote, {"--drive", "C:=" + c}, {"COM=COM1:", "FOLDER=C:\\NODE1\\", "DCOM=COM1"}},
      {"nodes/NODE2", remote, both, {"COM=COM1:", "FOLDER=D:\\NODE2\\"}},
      {"c/bbs/nodes/node3", remote, both, {"FOLDER=C:\\BBS\\NODES\\NODE3\\"}},
      {"c/NODE4",
       local,
       {"--drive", "C:=" + c, "--com", "1"},
       {"COM=COM1:", "DCOM=COM1", "FOLDER=C:\\NODE4\\"}},
      {"c/NODE5", local, {"--drive", "C:=" + c}, {"COM=COM0:", "DCOM=COM0"}},
  };
  std::string autoexec = "mount c \"" + c + "\"\nmount d \"" + d + "\"\n";
  for (const Node& node : nodes) {
    const std::string folder = root / node.folder;
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    WriteFile(folder + "/MARKER.TXT", "here\r\n");
    std::vector<std::string> arguments = node.options;
    for (const char* name : {"DOOR.SYS", "DORINFO1.DEF"})
      arguments.insert(arguments.end(), {"--write", name});
    arguments.push_back(node.input);
    const test::ProcessResult run = RunRedirected(arguments, folder);
    ASSERT_EQ(run.status, 0) << node.folder << "\n" << run.output;
    // The folder as the door is to see it: the drive, then the rest.
    const bool on_d = node.folder.rfind("nodes/", 0) == 0;
    std::string dos = node.folder.substr(node.folder.find('/'));
    for (char& ch : dos) ch = ch == '/' ? '\\' : ch;
    autoexec += std::string(on_d ? "d:" : "c:") + "\ncd " + dos + "\nc:\\DOOR.COM\n";
  }
  WriteFile(root / "dosbox.conf",
            "[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
            "[autoexec]\n" +
                autoexec + "exit\n");
  const std::string command =
      "cd '" + root.path() + "' && HOME='" + root.path() +
      "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf dosbox.conf "
      "> dosbox.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(root / "dosbox.log");
  for (const Node& node : nodes) {
    SCOPED_TRACE(node.folder);
    const std::string result = ReadFile(root / (node.folder + "/RESULT.TXT"));
    for (const std::string& line : node.found)
      EXPECT_NE(result.find(line + "\r\n"), std::string::npos) << result;
    EXPECT_NE(result.find("NAME=Jane Caller\r\n"), std::string::npos) << result;
    EXPECT_NE(result.find("CD=OK\r\nMARKER=YES\r\n"), std::string::npos) << result;
  }
}

}  // namespace
}  // namespace paxlor
