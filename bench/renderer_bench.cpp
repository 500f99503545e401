// What the renderer sends for a whole run screen, and for a worst case of
// 2000 changed cells, in bytes and in time.
#include <benchmark/benchmark.h>

#include "console/terminal_renderer.h"
#include "run/screen_layout.h"
#include "support/string_output.h"

namespace {

// Each pass builds its own output, renderer and console, so each starts with nothing drawn and
// pays for the clear and the full screen. The byte and write totals are overwritten by every pass,
// so the counters hold those of the last one, not a sum.
void RunScreen(benchmark::State& state) {
  const paxlor::TerminalProfile profile = paxlor::AnsiProfile();
  const paxlor::CallerSummary caller{
      .name = "JOHN DOE", .baud = "2400", .port = "1", .minutes = "45", .security = "10"};
  std::size_t bytes = 0;
  int writes = 0;
  for (auto _ : state) {
    paxlor::StringOutput output;
    paxlor::TerminalRenderer renderer(profile, output);
    paxlor::TextConsole console(renderer);
    console.ClearScreen();
    paxlor::PaintRunScreen(console, caller, " 3:45 pm", "December 21st, 2023", "Sfdoors.Dat");
    console.Present();
    paxlor::PaintWritingPlace(console, 0, 1, "Doorfile.Sr");
    console.Present();
    paxlor::PaintFinalStatus(console);
    console.Finish();
    bytes = output.text.size();
    writes = output.writes;
    benchmark::DoNotOptimize(output.text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["writes"] = writes;
}
BENCHMARK(RunScreen);

// Every cell of 25 rows changes colour and glyph between two flushes.
void WorstCase2000Cells(benchmark::State& state) {
  const paxlor::TerminalProfile profile = paxlor::AnsiProfile();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Building the console and the first clear stay outside the measured time; only the Present
    // after ResumeTiming is timed.
    state.PauseTiming();
    paxlor::StringOutput output;
    paxlor::TerminalRenderer renderer(profile, output);
    paxlor::TextConsole console(renderer);
    console.ClearScreen();
    console.Present();
    const std::size_t before = output.text.size();
    for (int cell = 0; cell < 2000; ++cell) {
      // The colour runs from 1 to 31 and starts again: cell 30 asks for 31, cell 31 for 1. Two
      // neighbours therefore never ask for the same colour, and the glyph also steps through three
      // bytes.
      console.SetColour(1 + cell % 31);
      const char glyph = static_cast<char>(0xB0 + cell % 3);
      console.WriteText(std::string_view(&glyph, 1));
    }
    state.ResumeTiming();
    console.Present();
    // The text already held the clear, so its size from before is taken off.
    bytes = output.text.size() - before;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(WorstCase2000Cells);

}  // namespace

BENCHMARK_MAIN();
