// The form of --check's report: one "name: value" line per fact, in
// sections, every byte from outside shown so that it cannot act on the
// terminal it goes to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "console/byte_output.h"
#include "errors/numbered_error.h"

namespace paxlor {

// The report: one "name: value" line per fact, in sections.  Its own words
// are ASCII; every byte that comes from a file or the environment is shown
// as the screen would show it, each control byte as \xHH, so that the
// report can never drive the terminal it goes to.
class Report {
 public:
  // How paths (and other UTF-8 text) are shown.
  enum class PathForm {
    kGlyphs,       // as Shown shows any bytes
    kUtf8,         // a UTF-8 console: its names as the characters they are
    kAsTheyStand,  // a file or a pipe: every byte but a control byte as it stands
  };
  Report(ByteOutput& out, const GlyphTable* glyphs, PathForm paths = PathForm::kGlyphs)
      : out_(out), glyphs_(glyphs), paths_(paths) {}

  void Section(std::string_view name) {
    text_ += text_.empty() ? "[" : "\n[";
    text_ += name;
    text_ += "]\n";
  }
  void Fact(std::string_view key, std::string_view value) {
    text_ += key;
    text_ += ": ";
    text_ += value;
    text_ += '\n';
  }
  // Bytes from outside, in double quotes.
  std::string Shown(std::string_view bytes) const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown = "\"";
    for (char c : bytes) {
      const auto byte = static_cast<std::uint8_t>(c);
      const bool control = byte < 32 || byte == 127;
      // Without a glyph table the bytes would go out as they are: only
      // ASCII is shown as itself then.
      if (control || (glyphs_ == nullptr && byte >= 128)) {
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 15];
      } else if (glyphs_ != nullptr) {
        shown += (*glyphs_)[byte];
      } else {
        shown += c;
      }
    }
    shown += '"';
    return shown;
  }
  // A path, or another text of UTF-8 (a BBSDEV.DRP line), in double
  // quotes.  In a UTF-8 report its characters are themselves, and every
  // other byte is shown as Shown shows it; in a file or a pipe every byte
  // is itself but a control byte, so that a path can be pasted from it.
  std::string Path(std::string_view path) const {
    if (paths_ == PathForm::kGlyphs) return Shown(path);
    std::string shown = "\"";
    for (std::size_t i = 0; i < path.size();) {
      const std::size_t length = paths_ == PathForm::kUtf8 ? Utf8SequenceLength(path.substr(i)) : 1;
      const auto byte = static_cast<std::uint8_t>(path[i]);
      if (length > 1 || (paths_ == PathForm::kAsTheyStand && byte >= 32 && byte != 127)) {
        shown += path.substr(i, length);
      } else {
        shown += Plain(path.substr(i, 1));
      }
      i += length;
    }
    shown += '"';
    return shown;
  }
  // Words that may hold bytes from outside (a system's message), each
  // control byte as \xHH, without quotes.
  std::string Plain(std::string_view text) const {
    const std::string shown = Shown(text);
    return shown.substr(1, shown.size() - 2);
  }
  void Send() { out_.Write(text_); }

 private:
  ByteOutput& out_;
  const GlyphTable* glyphs_;
  PathForm paths_;
  std::string text_;
};

// The error's number and message.
std::string ErrorText(const NumberedError& error);

// The error with the words that say why, when it has them.
std::string RefusalText(const Report& r, const NumberedError& error);

// Runs `operation` and hands back the numbered error it raises, if any.
template <typename Operation>
std::optional<NumberedError> Raised(Operation&& operation) {
  try {
    operation();
  } catch (const NumberedError& error) {
    return error;
  } catch (const std::bad_alloc&) {
    return NumberedError(7, Step::kUnexpected);
  }
  return std::nullopt;
}

}  // namespace paxlor
