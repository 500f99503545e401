// The drop file formats: their names, and the layout of each, line by
// line: which field of the caller record a line holds and in which text
// form.  The layout is written once here; a format's reader takes its
// lines by it, and its writer forms them by it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dropfiles/caller_record.h"

namespace paxlor {

// Every format read; DOORFILE.SR is only ever written.
enum class DropFormat {
  kSfdoorsDat,
  kDoorSys,
  kDoor32Sys,
  kDorinfoDef,
  kChainTxt,
  kCallinfoBbs,
  kBbsdevDrp,
  kDoorfileSr
};
inline constexpr std::size_t kDropFormatCount = static_cast<std::size_t>(DropFormat::kDoorfileSr) + 1;

// The formats read, in the order of the enum; and every format written:
// DOORFILE.SR, then those read.
std::span<const DropFormat> ReadFormats();
std::span<const DropFormat> WrittenFormats();

// The names of `formats` as a list a person reads: "A, B, C" with
// `last_separator` (", " or " or ") before the last, and where `notes` is
// set each name's note in parentheses ("DORINFOn.DEF (n = 0-9 or A-Z)").
std::string FormatNameList(std::span<const DropFormat> formats, std::string_view last_separator,
                           bool notes = false);

// The name of a format's file: "DOOR32.SYS", "DORINFOn.DEF"; and what
// its name's letters stand for, where they stand for something ("n = 0-9
// or A-Z"), else empty.
std::string_view FormatName(DropFormat format);
std::string_view NameNote(DropFormat format);

// The format a drop file's name tells, in any letter case; nothing for any
// other name, DOORFILE.SR's too: that one is never read.
std::optional<DropFormat> FormatOfName(std::string_view file_name);

// The format a file written under `file_name` takes: any format read, or
// DOORFILE.SR.
std::optional<DropFormat> OutputFormatOfName(std::string_view file_name);

// The format whose name `file_name` nearly is, for a sysop who mistyped
// it: the same stem ("DOOR32.TXT"), or one edit away ("DORINFO.DEF",
// "DOOR32.SY").  Nothing when no name is that near.
std::optional<DropFormat> NearestFormat(std::string_view file_name);

// What the screen calls a file of `format` named `file_name`:
// "Door32.Sys", "DorinfoA.Def".
std::string ScreenName(DropFormat format, std::string_view file_name);

// How a line's text is formed from the record.  Numbers are written as
// their digits without leading zeros; a value that is no number gets the
// line's default.
enum class Form : unsigned char {
  kFixed,         // `text`, whatever the caller
  kText,          // the field, else `also`, else `text`
  kNumber,        // the field as a number, else `text`
  kCapped,        // the same, at most 32767
  kSeconds,       // the minutes as seconds, at most 32767
  kFirstWord,     // the field up to its first blank, else `text`
  kRestWords,     // the field after its first blank
  kRate,          // "0" for a local caller, else the field's rate, "38400" when unknown
  kAnyRate,       // the field's rate, "38400" when unknown, for a local caller too
  kBaudSetting,   // kRate and " BAUD,N,8,1"
  kKeyboardRate,  // "KB" for a local caller, else as kRate
  kRateCode,      // the code of the rate: "5" for a local caller, "1", "2", "0", "3" or "4"
  kComPort,       // "COM0" for a local caller, else "COM" and the port, then `text`
  kPort,          // "0" for a local caller, else the port
  kPortAlways,    // the port, for a local caller too
  kLocalWord,     // `text` is "local|remote": the word for the caller
  kGraphics,      // `text` is "ansi|ascii": the word for the caller
  kCommType,      // "0" local, "2" on the socket drawn on, "1" any other remote caller
  kHandle,        // the socket drawn on, else "0"
  kDate,          // today, MM/DD/YY
  kTime,          // now, HH:MM
  kTimeAndDate,   // now, HH:MM MM/DD/YY
  kDateAndTime,   // now, MM/DD/YY HH:MM
  kDaySeconds,    // the seconds since midnight
  kDirectory,     // the directory the file is written in
};

struct LineSpec {
  Form form = Form::kFixed;
  CallerField field = CallerField::kNone;
  std::string_view text;                  // the fixed text, or the default
  CallerField also = CallerField::kNone;  // the field taken when `field` is absent
  std::size_t limit = 77;                 // the longest value a reader takes without shifting lines
  bool read = true;                       // a reader takes the field from this line
  bool tells_comm = true;                 // and, for a form that can, whether the caller is local
  bool dos_fill = false;                  // for a DOS door, "NONE" where the line would be empty
};

// The lines of a format, line 1 first.
std::span<const LineSpec> Layout(DropFormat format);

// The line of `layout` (from 1) that first has `form`; 0 where none has.
constexpr int FirstLineOf(std::span<const LineSpec> layout, Form form) {
  for (std::size_t i = 0; i < layout.size(); ++i)
    if (layout[i].form == form) return static_cast<int>(i + 1);
  return 0;
}

// The lines a file of `format` must have: a shorter file is input past
// its end.  `lines` holds the lines read so far (CALLINFO.BBS reads two
// more when its baud code is 7).
int RequiredLines(DropFormat format, std::span<const std::string> lines);

}  // namespace paxlor
