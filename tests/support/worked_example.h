// The worked example as a terminal shows it: JOHN DOE at 3:45 pm on
// December 21st, 2023, every row's text and every glyph's colour.
#pragma once

#include <string>
#include <vector>

#include "support/pty_screen.h"

namespace paxlor::test {

std::string Repeat(const std::string& s, int n);
std::string Blanks(int n);

// The summary's row of the wall clock: "         ■ at 3:45 pm on December
// 21st, 2023.".
std::string ClockRow(const std::string& summary);

// The summary of the run's clock that its screen shows somewhere, else the
// first the run may have read.
std::string ShownSummary(const PtyResult& run);

// The 25 rows, as UTF-8, with the wall clock's summary.
std::vector<std::string> WorkedExampleRows(const std::string& summary);

// The terminal's palette number of a PC colour: PC blue 1 is ANSI 4, and so
// on.
int Ansi(int pc_colour);

void ExpectRows(const PtyResult& run, const std::vector<std::string>& rows);

// Every row's text (with the clock the run read), and every glyph's colour and blink on a black
// background.  On an 8-colour terminal a bright colour is its dark colour
// in bold.
void ExpectWorkedExample(const PtyResult& run, bool bright_by_bold);

}  // namespace paxlor::test
