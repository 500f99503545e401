// The screens as a terminal shows them, read back through libvterm from a
// pseudo-terminal: they need POSIX terminals and terminfo.
#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace paxlor {
namespace {

TEST_F(ScreenTest, TheWorkedExample) {
  const PtyResult run = Convert(test::TypicalCaller());
  ASSERT_EQ(run.status, 0) << run.output;
  test::ExpectWorkedExample(run, false);
  EXPECT_EQ(run.cursor_row, 23);
  EXPECT_EQ(run.cursor_column, 1);
  EXPECT_TRUE(run.cursor_visible);
  EXPECT_LE(run.output.size(), 6u * 1024) << "a whole run screen stays compact";
  // The same bytes as in the redirected run of this caller: drawing on a terminal does not change
  // the drop file.
  EXPECT_EQ(test::ReadFile(root / "node/DOORFILE.SR"), "JOHN DOE\r\n1\r\n1\r\n24\r\n2400\r\n1\r\n45\r\n");
}

TEST_F(ScreenTest, TermDecidesHowTheScreenIsDrawn) {
  test::WriteFile(root / "bbs/SFDOORS.DAT", test::DoorInfo(test::TypicalCaller()));
  PtyOptions options;
  options.arguments = {root / "bbs"};
  options.directory = root / "node";

  // No terminfo entry: the built-in ANSI profile draws the same screen.
  options.environment.push_back("TERM=no-such-terminal");
  PtyResult run = RunInPty(options);
  ASSERT_EQ(run.status, 0);
  // The clock text is taken from the screen itself, since the test cannot know in advance which
  // minute the run will show.
  ExpectRows(run, WorkedExampleRows(test::ShownSummary(run)));
  // Column 15 is the D of "Done!": the square is in column 5 and "Status:" fills columns 7 to 13.
  EXPECT_EQ(run.At(22, 15).foreground, Ansi(10));
  EXPECT_TRUE(run.At(22, 15).blink);

  // A terminal that cannot address the cursor gets the texts as lines, in
  // its own character set.
  options.environment.back() = "TERM=dumb";
  // The TERM entry was replaced, not added, so this run sees one value for it.
  run = RunInPty(options);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_NE(run.output.find("■ JOHN DOE Into Door With 45 Minutes Remaining,\r"), std::string::npos);
}

// A home directory that does not exist gives 76, while an existing one without its door
// information gives 53.
TEST_F(ScreenTest, TheErrorScreen) {
  PtyOptions options;
  options.arguments = {root / "missing"};
  options.directory = root / "node";
  const PtyResult run = RunInPty(options);
  EXPECT_EQ(run.status, 76);
  EXPECT_EQ(run.Row(1), " PAXLOR: Error Number: 76 Has Occured!");
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(run.Row(r), "") << r;
  for (int c = 2; c <= 38; ++c) {
    const test::ScreenCell& cell = run.At(1, c);
    if (cell.glyph == U' ') continue;
    // The text starts in column 2, which puts the two digits of 76 in columns 24 and 25. They
    // blink in bright red and the rest is bright white. Blanks are skipped because their
    // foreground cannot be seen.
    const bool number = c == 24 || c == 25;
    EXPECT_EQ(cell.foreground, Ansi(number ? 12 : 15)) << c;
    EXPECT_EQ(cell.blink, number) << c;
  }
  EXPECT_GE(run.bells, 1);
  EXPECT_EQ(run.cursor_row, 2);
  EXPECT_EQ(run.cursor_column, 1);
  EXPECT_TRUE(run.cursor_visible);
}

TEST_F(ScreenTest, TheUsageScreen) {
  PtyOptions options;
  options.directory = root / "node";
  const PtyResult run = RunInPty(options);
  EXPECT_EQ(run.status, 201);
  EXPECT_EQ(run.Row(1), "Usage: PAXLOR (Path to SF home directory).");
  EXPECT_EQ(run.Row(2), "Error 201.");
  EXPECT_EQ(run.At(1, 1).foreground, 7);
  EXPECT_EQ(run.cursor_row, 3);
  EXPECT_EQ(run.cursor_column, 1);
  EXPECT_TRUE(run.cursor_visible);
}

// The missing home raises error 76, and the read-only log then refuses its line, which turns the
// run into the fatal report with status 255. This relies on permission bits binding for the user
// who runs the test.
TEST_F(ScreenTest, TheFatalReportAsksForAKeyOnATerminal) {
  test::WriteFile(root / "node/PAXLOR.ERR", "");
  chmod((root / "node/PAXLOR.ERR").c_str(), 0444);
  PtyOptions options;
  options.arguments = {root / "missing"};
  options.directory = root / "node";
  options.key = "k";
  // The key is held back until the prompt has appeared, so it cannot count as typed ahead.
  options.key_after = "Hit any key to return to system";
  const PtyResult run = RunInPty(options);
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.output.find("Path/File access error in line No line number in module PAXLOR   at address "),
            std::string::npos);
  EXPECT_LT(run.seconds_after_key, 1.0);
  // A key left in the input would reach whatever reads the terminal next.
  EXPECT_EQ(run.left_in_input, "") << "the key was taken";
  EXPECT_EQ(test::ReadFile(root / "node/PAXLOR.ERR"), "");
}

}  // namespace
}  // namespace paxlor
