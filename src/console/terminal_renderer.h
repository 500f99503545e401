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

class TerminalRenderer final : public ConsoleSink {
 public:
  TerminalRenderer(const TerminalProfile& profile, ByteOutput& output);

  void Cleared(std::uint8_t attribute) override;
  void Present(const Cells& cells) override;
  void Bell() override;
  void Stream(std::string_view bytes) override;
  void Finish(const Cells& cells, int row, int column) override;
  void Forget() override;

 private:
  void Start();
  void Draw(const Cells& cells);
  bool Bridge(const Cells& cells, int row, int column);
  void SetPen(std::uint8_t attribute);
  void Flush();

  const TerminalProfile& profile_;
  ByteOutput& output_;
  std::string pending_;
  Cells shown_{};
  bool shown_known_ = false;
  bool started_ = false;
  bool clear_pending_ = false;
  bool bell_pending_ = false;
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

  void Cleared(std::uint8_t) override {}
  void Present(const Cells&) override { Flush(); }
  void Bell() override;
  void Stream(std::string_view bytes) override;
  void Finish(const Cells&, int, int) override { Flush(); }

 private:
  void Flush();

  ByteOutput& output_;
  const GlyphTable* glyphs_;
  std::string pending_;
  bool bell_pending_ = false;
  int column_ = 1;
};

}  // namespace paxlor
