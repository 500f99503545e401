// Whole runs of the real binary on the drop files that BBS packages write,
// byte for byte as their code writes them, and on tails that fail.
#include <gtest/gtest.h>

#include "drop_file_run_fixture.h"

namespace paxlor {
namespace {

// Runs each sample file through the program and compares the drop file, the status and the name
// shown on the screen.
TEST(DropFileRunTest, RealWritersFilesConvert) {
  // One folder serves all samples, so each run has to replace the DOORFILE.SR of the one before,
  // and a leftover would fail the comparison.
  test::TempDir node;
  for (const WriterCase& c : kWriters) {
    SCOPED_TRACE(c.fixture);
    const std::string file = std::string(PAXLOR_DROPFILES) + "/" + c.fixture + "/" + c.file;
    // Stops the whole test, because a wrong fixture path would otherwise look like a failed
    // conversion.
    ASSERT_TRUE(test::Exists(file));
    const test::ProcessResult run = RunRedirected({file}, node.path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(node / "DOORFILE.SR"), c.drop_file);
    // Redirected output carries the cp437 byte 0xFE, the same square that the terminal test below
    // sees as ■.
    EXPECT_NE(run.output.find("\xFE Reading " + c.reading + "\r\n"), std::string::npos) << run.output;
  }
  // Looked at once at the end: an error logged by any of the runs would have left the file in the
  // shared folder.
  EXPECT_FALSE(test::Exists(node / "PAXLOR.ERR"));
}

// The file form in a terminal: row 17 names the file read.
TEST(DropFileRunTest, TheScreenNamesTheFileRead) {
  test::TempDir root;
  mkdir((root / "node").c_str(), 0755);
  test::PtyOptions options;
  options.arguments = {std::string(PAXLOR_DROPFILES) + "/enigma-door32-sys/door32.sys"};
  options.directory = root / "node";
  const test::PtyResult run = test::RunInPty(options);
  ASSERT_EQ(run.status, 0) << run.output;
  // The caller, the minutes, the rate and the port on the screen are the same values that the drop
  // file below must hold. The security level appears only here, since DOORFILE.SR has no line for
  // it.
  EXPECT_EQ(run.Row(11), std::string(9, ' ') + "■ jcaller Into Door With 546 Minutes Remaining,");
  EXPECT_EQ(run.Row(13), std::string(9, ' ') + "■ Security level: 30    ■ Baud Rate: 115200  ■ Comm port: 1");
  EXPECT_EQ(run.Row(17), std::string(9, ' ') + "■ Reading Door32.Sys");
  EXPECT_EQ(run.At(17, 10).foreground, run.At(19, 10).foreground) << "the colour of the other file lines";
  EXPECT_EQ(ReadFile(root / "node/DOORFILE.SR"), "jcaller\r\n1\r\n1\r\n24\r\n115200\r\n1\r\n546\r\n");
}

// The errors tell the stages apart: 76 when the way to the file fails, 64 for a name that is no
// drop file's, 53 when a known name is not there, 75 when it is there but cannot be opened as a
// file, and 62 when its lines run out.
INSTANTIATE_TEST_SUITE_P(Tails, FailingTailTest,
                         ::testing::Values(FailingTail{"missing_file", "drop/DORINFO1.DEF", 53},
                                           FailingTail{"missing_directory", "nodrop/door.sys", 76},
                                           FailingTail{"other_name", "drop/notes.txt", 64},
                                           FailingTail{"file_as_directory", "drop/door32.sys/", 76},
                                           FailingTail{"short_file", "drop/door32.sys", 62},
                                           FailingTail{"directory", "drop/door.sys", 75}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace paxlor
