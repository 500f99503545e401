// UTF-8 as text is read and written here: the strict decoding of one
// character, and code page 437 to UTF-8 and back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace paxlor {

// What NextCodePoint gives for bytes that start no character.
inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// The next code point of `text` from `at`, strictly decoded (no overlong
// form, no surrogate, nothing past U+10FFFF), moving `at` past it;
// kNoCharacter, with `at` unmoved, for a byte that starts none.
char32_t NextCodePoint(std::string_view text, std::size_t& at);

// The length of the UTF-8 sequence of more than one byte that `bytes`
// starts with; 1 where it starts with none (an ASCII byte, a stray byte).
std::size_t Utf8SequenceLength(std::string_view bytes);

// UTF-8 to code page 437, "?" for a character it has no byte for (a
// control character too); and back.
std::string Utf8ToCp437(std::string_view utf8);
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace paxlor
