// The console's operations and the renderer on any bytes: whatever a cell
// holds, no control byte of it reaches the terminal.  The renderer's own
// sequences are marked "ESC { ... }" in this profile, so everything else in
// the output must be glyphs.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/stream_sink.h"
#include "console/terminal_profile.h"
#include "console/terminal_renderer.h"
#include "errors/numbered_error.h"
#include "support/string_output.h"

namespace {

// The window of 30 by 90 is larger than any cursor place the console may report (row 25, column
// 81). Finish() therefore always addresses the cursor and never takes its "\r\n" way out, which
// CheckOutput would reject as control bytes.
paxlor::TerminalProfile MarkedProfile() {
  paxlor::TerminalProfile p = paxlor::AnsiProfile(30, 90);
  auto mark = [](const std::string& name) { return "\x1b{" + name + "}"; };
  p.clear = mark("clear");
  p.hide_cursor = mark("civis");
  p.show_cursor = mark("cnorm");
  p.reset = mark("sgr0");
  p.bold = mark("bold");
  p.blink = mark("blink");
  p.bell = mark("bel");
  for (int c = 0; c < 16; ++c) p.foreground[c] = mark("fg" + std::to_string(c));
  for (int c = 0; c < 8; ++c) p.background[c] = mark("bg" + std::to_string(c));
  // Marker names must not contain '}', since CheckOutput takes the first one as the end of the
  // marker.
  p.move = [mark](int r, int c) { return mark(std::to_string(r) + "," + std::to_string(c)); };
  return p;
}

void CheckOutput(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1b) {
      if (i + 1 >= out.size() || out[i + 1] != '{') std::abort();
      const std::size_t end = out.find('}', i);
      if (end == std::string::npos) std::abort();
      // The loop's own step then moves past the brace.
      i = end;
      continue;
    }
    if (b < 32 || b == 127) std::abort();
    // In UTF-8, C2 followed by 80 to 9F is a control character from U+0080 to U+009F; C2 9B, for
    // one, is a one-character form of ESC [.
    if (b == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) < 0xA0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const paxlor::TerminalProfile profile = MarkedProfile();
  paxlor::StringOutput output;
  paxlor::TerminalRenderer renderer(profile, output);
  paxlor::TextConsole console(renderer);
  paxlor::StringOutput stream_output;
  paxlor::StreamSink stream_sink(stream_output);
  paxlor::TextConsole stream(stream_sink);
  std::size_t at = 0;
  // Past the end of the input this gives 0, so a cut-off operation still runs with defined
  // arguments.
  auto next = [&]() -> int { return at < size ? data[at++] : 0; };
  while (at < size) {
    const int op = next() % 9;
    const int a = next();
    const int length = next() % 64;
    const std::string text(reinterpret_cast<const char*>(data + at),
                           std::min<std::size_t>(length, size - at));
    at += text.size();
    for (paxlor::TextConsole* c : {&console, &stream}) {
      try {
        switch (op) {
          case 0:
            c->ClearScreen();
            break;
          case 1:
            c->SetColour(a - 64);
            break;
          case 2:
            // Rows run from -2 to 29 and columns from -2 to 87, so both sides of the valid range
            // are tried.
            c->MoveCursor(a % 32 - 2, next() % 90 - 2);
            break;
          case 3:
            c->WriteText(text);
            break;
          case 4:
            c->WriteLine(text);
            break;
          case 5:
            c->TabToColumn(static_cast<std::int16_t>(a * 3 - 300));
            break;
          case 6:
            // Spreads one byte over the whole 16-bit range: 0 gives -32768 and 255 gives 65535 -
            // 32768 = 32767.
            c->WriteNumber(static_cast<std::int16_t>(a * 257 - 32768));
            break;
          case 7:
            c->RingBell();
            break;
          case 8:
            c->Present();
            break;
        }
      } catch (const paxlor::NumberedError& e) {
        // Error 5 is the one accepted answer to a bad argument; the console must still be usable
        // for the next operation.
        if (e.number() != 5) std::abort();
      }
      // Column 81 is allowed: it is the place after the last of 80 columns.
      if (c->row() < 1 || c->row() > 25 || c->column() < 1 || c->column() > 81) std::abort();
    }
  }
  // Only the renderer's output is checked. The stream sink has no glyph table here and passes
  // control bytes on unchanged.
  console.Finish();
  CheckOutput(output.text);
  return 0;
}
