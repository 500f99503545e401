// Turns the console's cells into terminal output.
//
// The renderer keeps a copy of what the terminal shows.  At each flush point
// it sends only the cells that differ, with an attribute sequence only where
// the attribute changes, and hands everything to the output in one write.
#pragma once

#include <cstdint>
#include <string>

#include "console/byte_output.h"
#include "console/terminal_profile.h"
#include "console/text_console.h"

namespace paxlor {

// The bytes a sink gathers between flush points, and a bell rung at most
// once per flush, after them: a name full of bells must not hold up the
// run.
class Batch {
 public:
  std::string& bytes() { return bytes_; }
  void RingBell() { bell_ = true; }
  // Writes what was gathered, then `bell` when a bell was rung, in one
  // write.
  void Flush(ByteOutput& output, std::string_view bell);

 private:
  std::string bytes_;
  bool bell_ = false;
};

class TerminalRenderer final : public ConsoleSink {
 public:
  TerminalRenderer(const TerminalProfile& profile, ByteOutput& output);

  void Cleared(std::uint8_t attribute) override;
  void Present(const Cells& cells) override;
  void Bell() override { pending_.RingBell(); }
  // The console sends no stream bytes in console mode.
  void Stream(std::string_view, int) override {}
  void Finish(const Cells& cells, int row, int column) override;
  void Forget() override;

 private:
  void Start();
  void Draw(const Cells& cells);
  bool Bridge(const Cells& cells, int row, int column);
  void SetPen(std::uint8_t attribute);
  void Flush() { pending_.Flush(output_, profile_.bell); }

  const TerminalProfile& profile_;
  ByteOutput& output_;
  Batch pending_;
  Cells shown_ = kBlankCells;
  bool shown_known_ = false;
  bool started_ = false;
  bool clear_pending_ = false;
  std::uint8_t clear_attribute_ = 7;
  int pen_ = -1;  // the terminal's current attribute; -1 when unknown
  int cursor_row_ = -1;
  int cursor_column_ = -1;
};

// Stream mode: the text operations' bytes as lines, and nothing is drawn.
// Without a glyph table the bytes go out unchanged, as a file or pipe gets
// them.  With one (a terminal, or a reader that asked for a character set)
// every byte shows as its glyph: only the line ends and the bell reach the
// reader as controls, a tab as blanks, and the bell rings once per flush.
class StreamSink final : public ConsoleSink {
 public:
  explicit StreamSink(ByteOutput& output, const GlyphTable* glyphs = nullptr);

  bool Streams() const override { return true; }
  void Cleared(std::uint8_t) override {}
  void Present(const Cells&) override { Flush(); }
  void Bell() override;
  void Stream(std::string_view bytes, int column) override;
  void Finish(const Cells&, int, int) override { Flush(); }

 private:
  void Flush() { pending_.Flush(output_, "\a"); }

  ByteOutput& output_;
  const GlyphTable* glyphs_;
  Batch pending_;
};

}  // namespace paxlor
