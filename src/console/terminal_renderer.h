// Turns the console's cells into terminal output.
//
// The renderer keeps a copy of what the terminal shows.  At each flush point
// it sends only the cells that differ, with an attribute sequence only where
// the attribute changes, and hands everything to the output in one write.
#pragma once

#include <cstdint>
#include <string>

#include "console/batch.h"
#include "console/byte_output.h"
#include "console/terminal_profile.h"
#include "console/text_console.h"

namespace paxlor {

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

}  // namespace paxlor
