// The number of the error an operation raises, or 0 when it raises none.
#pragma once

#include "errors/numbered_error.h"

namespace paxlor::test {

template <typename Operation>
int ErrorOf(Operation&& operation) {
  try {
    operation();
  } catch (const NumberedError& error) {
    return error.number();
  }
  return 0;
}

}  // namespace paxlor::test
