// A ByteOutput that keeps what it gets, and counts the writes.
#pragma once

#include <string>
#include <string_view>

#include "console/byte_output.h"

namespace paxlor {

class StringOutput final : public ByteOutput {
 public:
  void Write(std::string_view bytes) override {
    text += bytes;
    ++writes;
  }
  std::string text;
  int writes = 0;
};

}  // namespace paxlor
