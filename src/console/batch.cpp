/*
 * Sends the gathered bytes and bell together, or nothing when there are none.
 */
#include "console/batch.h"

namespace paxlor {

void Batch::Flush(ByteOutput& output, std::string_view bell) {
  if (bell_) bytes_ += bell;
  bell_ = false;
  if (bytes_.empty()) return;
  output.Write(bytes_);
  bytes_.clear();
}

}  // namespace paxlor
