// The character set of BBSDEV.DRP line 12 on a terminal and on the
// caller's socket, read back through libvterm.
#include <gtest/gtest.h>

#include "socket_fixture.h"

namespace paxlor {
namespace {

const std::string kEnigma = std::string(PAXLOR_DROPFILES) + "/enigma-bbsdev-drp/BBSDEV.DRP";

class BbsdevScreenTest : public SocketTest {
 protected:
  // The ENiGMA½ file in the node, its line 12 naming `charset`.
  std::string DropFile(const std::string& charset) const {
    std::string bytes = test::ReadFile(kEnigma);
    const std::size_t at = bytes.find("IBM437");
    bytes.replace(at, 6, charset);
    const std::string path = Node() + "/BBSDEV.DRP";
    test::WriteFile(path, bytes);
    return path;
  }
};

TEST_F(BbsdevScreenTest, ATerminalGetsTheGlyphsOfLineTwelve) {
  struct Case {
    std::string charset;
    std::string setting;  // PAXLOR_CHARSET
    bool cp437;           // the terminal shows code page 437
    std::string row_17;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "", false, "■ Reading Bbsdev.Drp"},
      {"IBM437", "", true, "■ Reading Bbsdev.Drp"},
      {"UTF-8", "ASCII", false, "* Reading Bbsdev.Drp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset + " " + c.setting);
    test::PtyOptions options;
    options.arguments = {DropFile(c.charset)};
    options.directory = Node();
    // A locale of ASCII alone: only line 12 (or PAXLOR_CHARSET) gives more.
    options.environment = {"LANG=C", "LC_ALL=C"};
    if (!c.setting.empty()) options.environment.push_back("PAXLOR_CHARSET=" + c.setting);
    options.cp437 = c.cp437;
    const test::PtyResult run = test::RunInPty(options);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Row(17), std::string(9, ' ') + c.row_17);
  }
}

TEST_F(BbsdevScreenTest, TheSocketGetsTheGlyphsOfLineTwelve) {
  const SocketRun utf8 = Run({"--socket", "3", DropFile("UTF-8")});
  ASSERT_EQ(utf8.status, 0) << utf8.standard_output;
  EXPECT_EQ(test::ScreenOfBytes(utf8.received, false).Row(17), std::string(9, ' ') + "■ Reading Bbsdev.Drp");

  const SocketRun cp437 = Run({"--socket", "3", DropFile("IBM437")});
  EXPECT_EQ(cp437.received.find('\xE2'), std::string::npos) << "code page 437, no UTF-8";
  EXPECT_EQ(test::ScreenOfBytes(cp437.received, true).Row(17), std::string(9, ' ') + "■ Reading Bbsdev.Drp");

  // PAXLOR_CHARSET wins over line 12.
  run_environment = {"PAXLOR_CHARSET=CP437"};
  const SocketRun setting = Run({"--socket", "3", DropFile("UTF-8")});
  EXPECT_EQ(setting.received.find('\xE2'), std::string::npos);
  EXPECT_EQ(test::ScreenOfBytes(setting.received, true).Row(17),
            std::string(9, ' ') + "■ Reading Bbsdev.Drp");
}

}  // namespace
}  // namespace paxlor
