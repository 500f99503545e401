// The caller record: what a drop file tells of the caller and the BBS,
// whatever format it came in, filled by a format's reader and written out
// by any format's writer.  A field the file does not carry stays absent;
// a field it carries keeps its bytes as they stood on the line.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace paxlor {

enum class CallerField {
  kAlias,
  kRealName,
  kLocation,
  kPhone,
  kDataPhone,
  kUserNumber,
  kSecurity,
  kMinutes,
  kSeconds,
  kBaud,     // the caller's connect rate
  kDteRate,  // the rate of the port
  kPort,
  kHandle,  // the channel's handle as the file gives it
  kNode,
  kRows,
  kBbsName,
  kSysopName,
  kUserKey,  // an opaque, stable key of the user
  kColumns,
  kCterm,     // the CTerm version the caller's terminal reported
  kEncoding,  // the character set the door is to speak
  kLanguage,
  kSoftware,  // the BBS software and its version
  kNone,      // no field: a line of fixed text
};
inline constexpr std::size_t kCallerFieldCount = static_cast<std::size_t>(CallerField::kNone);

// How the caller is connected.  Every kind but kLocal is a remote caller.
enum class CommType { kLocal, kStandardIo, kSocket, kSerial, kRemote };
inline constexpr std::size_t kCommTypeCount = static_cast<std::size_t>(CommType::kRemote) + 1;

enum class Graphics { kAscii, kAnsi, kAvatar, kRip };

// The lines of the file a value was taken from; 0 where none.  A line of
// kFileNameLine is the file's own name (the n of DORINFOn.DEF).
struct LineSource {
  int line = 0;
  int also = 0;
  friend bool operator==(const LineSource&, const LineSource&) = default;
};
inline constexpr int kFileNameLine = -1;
// A value an option of the run gives (--com), not the file.
inline constexpr int kOptionLine = -2;
// A value --bridge gives: the caller is on the door's own socket.
inline constexpr int kBridgeLine = -3;

// Where a value came from in words: "line 7", "line 7 and 8", "the file's
// name", "no line".
std::string LinesText(LineSource source);

class CallerRecord {
 public:
  const std::optional<std::string>& Get(CallerField field) const { return values_[Index(field)]; }
  LineSource SourceOf(CallerField field) const { return sources_[Index(field)]; }
  bool Has(CallerField field) const { return Get(field).has_value(); }
  void Set(CallerField field, std::string&& value, LineSource source) {
    values_[Index(field)] = std::move(value);
    sources_[Index(field)] = source;
  }
  void Set(CallerField field, const std::string& value, LineSource source) {
    values_[Index(field)].emplace(value);
    sources_[Index(field)] = source;
  }
  // A text field as UTF-8, where the file gave it so (the field itself
  // then holds it in code page 437); nothing where it did not.
  std::optional<std::string> Utf8Of(CallerField field) const {
    for (const auto& [which, value] : utf8_)
      if (which == field) return value;
    return std::nullopt;
  }
  void SetUtf8(CallerField field, std::string value) { utf8_.emplace_back(field, std::move(value)); }
  void Clear(CallerField field) {
    values_[Index(field)].reset();
    sources_[Index(field)] = {};
  }

  CommType comm = CommType::kRemote;
  LineSource comm_source;
  bool local() const { return comm == CommType::kLocal; }

  std::optional<Graphics> graphics;  // absent: the file's value names none
  LineSource graphics_source;
  // The caller has ANSI: ANSI itself, or a terminal that has it as well.
  bool ansi() const { return graphics && *graphics != Graphics::kAscii; }

  // The name of the file read, for telling where a value came from.
  std::string file_name;

 private:
  static std::size_t Index(CallerField field) { return static_cast<std::size_t>(field); }
  std::array<std::optional<std::string>, kCallerFieldCount> values_{};
  std::array<LineSource, kCallerFieldCount> sources_{};
  // Few fields have a UTF-8 form, and only those of a BBSDEV.DRP.
  std::vector<std::pair<CallerField, std::string>> utf8_;
};

// The digits of a plain decimal number without its leading zeros ("007"
// is "7"); nothing for anything else, blanks and signs included.  Every
// writer reads a number of the record so.
std::optional<std::string> NumberDigits(std::string_view text);

// A field's name in words: "alias", "DTE rate".
std::string_view FieldName(CallerField field);
std::string_view CommName(CommType comm);

// What the screen and DOORFILE.SR show of a caller, as the texts the file
// gave: the name, the baud rate ("0" for a local caller), the comm port,
// the minutes left and the security level, and whether the caller has
// ANSI.  The texts are the record's own: the summary lives no longer.
struct CallerSummary {
  std::string_view name;
  std::string_view baud;
  std::string_view port;
  std::string_view minutes;
  std::string_view security;
  bool ansi = false;
};
CallerSummary SummaryOf(const CallerRecord& caller);

}  // namespace paxlor
