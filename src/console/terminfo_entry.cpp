/*
 * Parse walks the sections in their fixed order, records where each one starts and how many items
 * it has, and keeps a copy of the bytes. The lookups then turn a capability's index into a
 * position in that copy. They compare the index only with its section's count, because Parse has
 * already refused an entry whose sections run past its bytes.
 */
#include "console/terminfo_entry.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace paxlor {

namespace {

constexpr int kLegacyMagic = 0432;           // numbers of 16 bits
constexpr int kExtendedNumberMagic = 01036;  // numbers of 32 bits

// A signed little-endian number: FF FF reads as 65535 and becomes -1. The caller must know that
// both bytes exist.
int Short(std::string_view bytes, std::size_t at) {
  const int value = static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
  return value >= 0x8000 ? value - 0x10000 : value;
}

// The bytes gather in an unsigned value, highest first, so the shifts cannot overflow a signed
// one.
std::int32_t Long(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<TerminfoEntry> TerminfoEntry::Parse(std::string_view bytes) {
  constexpr std::size_t kHeader = 12;
  if (bytes.size() < kHeader || bytes.size() > kLargestEntry) return std::nullopt;
  const int magic = Short(bytes, 0);
  if (magic != kLegacyMagic && magic != kExtendedNumberMagic) return std::nullopt;
  std::array<int, 5> sizes{};
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    sizes[i] = Short(bytes, 2 + 2 * i);
    // A negative size would turn into a huge one in the casts below.
    if (sizes[i] < 0) return std::nullopt;
  }
  const auto [name_size, flag_count, number_count, string_count, table_size] = sizes;
  TerminfoEntry entry;
  entry.number_size_ = magic == kLegacyMagic ? 2 : 4;
  std::size_t at = kHeader;
  entry.names_ = at;
  at += static_cast<std::size_t>(name_size);
  entry.flags_ = at;
  entry.flag_count_ = static_cast<std::size_t>(flag_count);
  at += entry.flag_count_;
  // With 5 bytes of names and 2 flags, `at` is 19 here and the numbers start at 20.
  at += at % 2;  // the numbers start on an even byte
  entry.numbers_ = at;
  entry.number_count_ = static_cast<std::size_t>(number_count);
  at += entry.number_count_ * entry.number_size_;
  entry.offsets_ = at;
  entry.string_count_ = static_cast<std::size_t>(string_count);
  at += entry.string_count_ * 2;
  entry.table_ = at;
  entry.table_size_ = static_cast<std::size_t>(table_size);
  // Each size is at most 32767, so the sum cannot overflow and one comparison at the end covers
  // all the sections.
  at += entry.table_size_;
  // The names end in their NUL, and everything lies inside the bytes.
  if (name_size == 0 || at > bytes.size() || bytes[entry.flags_ - 1] != '\0') return std::nullopt;
  entry.bytes_.assign(bytes.substr(0, at));
  return entry;
}

// The view points into this entry's own bytes and must not outlive them.
std::string_view TerminfoEntry::String(TerminfoString capability) const {
  const auto index = static_cast<std::size_t>(capability);
  if (index >= string_count_) return {};
  const int offset = Short(bytes_, offsets_ + 2 * index);
  // Negative: absent (-1) or cancelled (-2).
  if (offset < 0 || static_cast<std::size_t>(offset) >= table_size_) return {};
  const std::string_view table = std::string_view(bytes_).substr(table_, table_size_);
  // A string without its NUL inside the table counts as missing.
  const std::size_t end = table.find('\0', static_cast<std::size_t>(offset));
  if (end == std::string_view::npos) return {};
  return table.substr(static_cast<std::size_t>(offset), end - static_cast<std::size_t>(offset));
}

int TerminfoEntry::Number(TerminfoNumber capability) const {
  const auto index = static_cast<std::size_t>(capability);
  if (index >= number_count_) return -1;
  const std::size_t at = numbers_ + index * number_size_;
  const std::int32_t value = number_size_ == 2 ? Short(bytes_, at) : Long(bytes_, at);
  return value < 0 ? -1 : static_cast<int>(value);
}

bool TerminfoEntry::Flag(TerminfoFlag capability) const {
  const auto index = static_cast<std::size_t>(capability);
  return index < flag_count_ && bytes_[flags_ + index] == 1;
}

// Parse refuses an empty name section, so taking off the NUL cannot go below zero.
std::string_view TerminfoEntry::Name() const {
  const std::string_view names(bytes_.data() + names_, flags_ - names_ - 1);
  return names.substr(0, names.find('|'));
}

}  // namespace paxlor
