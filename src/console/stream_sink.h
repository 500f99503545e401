// The console's stream mode: its texts as lines, for a file, a pipe, or a
// terminal that cannot address the cursor.
#pragma once

#include <string_view>

#include "charset/cp437.h"
#include "console/batch.h"
#include "console/byte_output.h"
#include "console/text_console.h"

namespace paxlor {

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
