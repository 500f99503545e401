/*
 * Turns the parts of a numbered error into the texts of a report: the message, the place and the
 * number. The functions share no state and can be called in any order.
 */
#include "errors/numbered_error.h"

#include <array>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace paxlor {

namespace {

constexpr std::array<std::pair<int, std::string_view>, 18> kMessages{{
    {5, "Illegal function call"},
    {7, "Out of memory"},
    {14, "Out of string space"},
    {25, "Device fault"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
}};

}  // namespace

std::string_view ErrorMessage(int number) {
  for (const auto& [n, text] : kMessages)
    if (n == number) return text;
  return "Unprintable error";
}

std::string LocationText(Step step) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto value = static_cast<std::uint32_t>(step);
  std::string text(9, ':');
  // Digits go highest first; from the fifth on they move one place right, which leaves the colon
  // at index 4: 0x13000005 gives "1300:0005".
  for (int i = 0; i < 8; ++i) {
    int at = i < 4 ? i : i + 1;
    text[at] = kHex[(value >> (28 - 4 * i)) & 0xF];
  }
  return text;
}

std::string NumberText(std::int16_t value) {
  std::string text(1, value < 0 ? '-' : ' ');
  // Widened to int first, so that the absolute value of -32768 fits.
  text += std::to_string(std::abs(static_cast<int>(value)));
  text += ' ';
  return text;
}

}  // namespace paxlor
