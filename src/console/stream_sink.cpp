/*
 * Gathers the console's text until a flush, either unchanged or, with a glyph table, spelled byte
 * by byte with the column tracked for tabs.
 */
#include "console/stream_sink.h"

#include <cstdint>

namespace paxlor {

StreamSink::StreamSink(ByteOutput& output, const GlyphTable* glyphs) : output_(output), glyphs_(glyphs) {}

void StreamSink::Bell() {
  if (glyphs_ == nullptr)
    pending_.bytes() += '\a';
  else
    pending_.RingBell();
}

void StreamSink::Stream(std::string_view bytes, int column) {
  if (glyphs_ == nullptr) {
    pending_.bytes() += bytes;
    return;
  }
  for (char c : bytes) {
    switch (c) {
      case '\r':
      case '\n':  // the console's own line ends
        pending_.bytes() += c;
        column = 1;
        break;
      case '\a':
        pending_.RingBell();
        break;
      case '\t':
        // Goes to the next of columns 9, 17, 25 and so on, with at least one blank: column 1 takes
        // eight, column 8 takes one.
        do pending_.bytes() += ' ';
        while (++column % 8 != 1);
        break;
      default:
        pending_.bytes() += (*glyphs_)[static_cast<std::uint8_t>(c)];
        ++column;
        break;
    }
  }
}

}  // namespace paxlor
