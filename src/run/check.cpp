#include "run/check.h"

#include <chrono>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "charset/named_charsets.h"
#include "doorfile/door_file.h"
#include "doorinfo/door_lines.h"
#include "doorinfo/drop_file.h"
#include "errors/numbered_error.h"
#include "files/file_table.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "run/caller_socket.h"
#include "run/command_tail.h"
#include "run/door_information.h"
#include "run/error_trap.h"

namespace paxlor {

namespace {

constexpr int kUsageStatus = 201;
constexpr int kFatalStatus = 255;

// The report: one "name: value" line per fact, in sections.  Its own words
// are ASCII; every byte that comes from a file or the environment is shown
// as the screen would show it, each control byte as \xHH, so that the
// report can never drive the terminal it goes to.
class Report {
 public:
  Report(ByteOutput& out, const GlyphTable* glyphs, bool utf8_paths = false)
      : out_(out), glyphs_(glyphs), utf8_paths_(utf8_paths) {}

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
  // A path in double quotes.  In a UTF-8 report its names are the
  // characters they are; every other byte is shown as Shown shows it.
  std::string Path(std::string_view path) const {
    if (!utf8_paths_) return Shown(path);
    std::string shown = "\"";
    for (std::size_t i = 0; i < path.size();) {
      const std::size_t length = Utf8SequenceLength(path.substr(i));
      if (length > 1) {
        shown += path.substr(i, length);
        i += length;
      } else {
        shown += Plain(path.substr(i, 1));
        ++i;
      }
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
  // The length of the UTF-8 sequence of more than one byte that `bytes`
  // starts with, 1 where it starts with none.
  static std::size_t Utf8SequenceLength(std::string_view bytes) {
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 1;
    if (length == 1 || bytes.size() < length) return 1;
    for (std::size_t i = 1; i < length; ++i)
      if ((static_cast<std::uint8_t>(bytes[i]) & 0xC0) != 0x80) return 1;
    return length;
  }

  ByteOutput& out_;
  const GlyphTable* glyphs_;
  bool utf8_paths_;
  std::string text_;
};

std::string Lines(LineSource source) {
  if (source.line == 0) return "no line";
  std::string text = "line " + std::to_string(source.line);
  if (source.also != 0) text += " and " + std::to_string(source.also);
  return text;
}

std::string LineEndsText(const LineEnds& ends) {
  std::string text;
  auto add = [&text](int count, std::string_view name) {
    if (count == 0) return;
    if (!text.empty()) text += ", ";
    text += std::to_string(count) + " " + std::string(name);
  };
  add(ends.crlf, "CR LF");
  add(ends.lf, "LF");
  add(ends.cr, "CR");
  add(ends.none, "ended by the end of the file");
  return text.empty() ? "none" : text;
}

std::string ErrorText(const NumberedError& error) {
  return std::to_string(error.number()) + " " + std::string(ErrorMessage(error.number()));
}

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

// The error with the words that say why, when it has them.
std::string RefusalText(const Report& r, const NumberedError& error) {
  std::string text = ErrorText(error);
  if (!error.why().empty()) text += ": " + r.Plain(error.why());
  return text;
}

std::string DirectoryPart(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// The drop files that stand in `directory`, any known name in any case.
void ReportDropFilesIn(Report& r, const std::string& directory) {
  const std::optional<std::vector<std::string>> entries = EntriesOf(directory);
  if (!entries) {
    r.Fact("drop-files-here", "not seen: " + r.Path(AbsolutePath(directory)) + " cannot be listed");
    return;
  }
  std::string list;
  std::vector<std::string> found;
  for (const std::string& name : *entries)
    if (FormatOfName(name)) found.push_back(name);
  for (const std::string& name : found) list += (list.empty() ? "" : ", ") + r.Shown(name);
  r.Fact("drop-files-here", found.empty() ? "none in " + r.Path(AbsolutePath(directory)) : list);
  for (const std::string& name : found) {
    const std::string path = InDirectory(directory, name);
    r.Fact("try", "paxlor " + r.Path(AbsolutePath(path)));
  }
}

// How many lines the file at `path` holds, read as the run reads them.
std::vector<std::string> LinesOf(const std::string& path) {
  FileTable files;
  std::vector<std::string> lines;
  files.Open(kDoorInfoFile, path, OpenPurpose::kReading, kDoorInfoSteps);
  try {
    for (;;) lines.push_back(ReadTextLine(files, kDoorInfoFile));
  } catch (const NumberedError& end) {
    if (end.number() != 62) throw;
  }
  return lines;
}

// A file too short for its format, read to its end as the run read it.
struct ShortFile {
  bool named = false;  // a drop file named in the tail, not SFDOORS.DAT in a home
  std::string path;
  std::vector<std::string> lines;
  DropFormat format = DropFormat::kSfdoorsDat;
};

std::optional<ShortFile> ReadShortFile(std::string_view typed) {
  std::optional<TailTarget> target;
  if (Raised([&] { target = ReadTail(typed); }) || !target) return std::nullopt;
  ShortFile read;
  read.named = target->names_file;
  const std::string file = read.named ? target->path : HomePath(target->path) + "SFDOORS.DAT";
  if (Raised([&] {
        read.path = ResolveExisting(file);
        read.lines = LinesOf(read.path);
      }))
    return std::nullopt;
  if (read.named) read.format = FormatOfName(LastComponent(read.path)).value_or(DropFormat::kSfdoorsDat);
  return read;
}

// How long a lock of another process's was waited for.
std::string LockWaitText(std::chrono::microseconds wait) {
  if (wait.count() == 0) return "none";
  const long long centiseconds = (wait.count() + 5'000) / 10'000;
  const std::string digits = std::to_string(100 + centiseconds % 100);
  return std::to_string(centiseconds / 100) + "." + digits.substr(1) + " s";
}

std::string KnownNames() {
  std::string names;
  for (DropFormat format : {DropFormat::kSfdoorsDat, DropFormat::kDoorSys, DropFormat::kDoor32Sys,
                            DropFormat::kDorinfoDef, DropFormat::kChainTxt, DropFormat::kCallinfoBbs}) {
    if (!names.empty()) names += ", ";
    names += FormatName(format);
    if (format == DropFormat::kDorinfoDef) names += " (n = 0-9 or A-Z)";
  }
  return names + ", in any letter case";
}

// Why the run fails, told so that a sysop can act on it: the file and the
// cause, and for the errors a door script meets most what stands where.
void Explain(Report& r, const NumberedError& error, std::string_view typed) {
  if (!error.file().empty()) r.Fact("file", r.Path(AbsolutePath(error.file())));
  if (!error.why().empty()) r.Fact("why", r.Plain(error.why()));
  const std::string last(LastComponent(typed));
  auto known_names = [&r](const std::string& name) {
    r.Fact("known-names", KnownNames());
    if (const std::optional<DropFormat> nearest = NearestFormat(name))
      r.Fact("nearest", std::string(FormatName(*nearest)) + " (" + r.Shown(name) + " is near it)");
  };
  if (error.number() == 64 && error.step() == Step::kDropFileName) return known_names(last);
  std::optional<TailTarget> target;
  if (error.number() == 76 && last.empty()) {
    std::string named(typed);
    while (!named.empty() && (named.back() == '/' || named.back() == '\\')) named.pop_back();
    if (!named.empty() && KindOf(named) == PathKind::kRegular) {
      r.Fact("why", "the path ends in a separator, but names a file, not a directory");
      return;
    }
  }
  if (Raised([&] { target = ReadTail(typed); }) || !target) return;
  const std::string home_file = HomePath(target->path) + "SFDOORS.DAT";
  const std::string file = target->names_file ? target->path : home_file;
  switch (error.number()) {
    case 62: {
      const std::optional<ShortFile> read = ReadShortFile(typed);
      if (!read) return;
      r.Fact("file", r.Path(AbsolutePath(read->path)));
      r.Fact("lines-in-file", std::to_string(read->lines.size()));
      r.Fact("needs-line", std::to_string(LastLineRead(read->format, read->lines)) + " (" +
                               std::string(FormatName(read->format)) + ")");
      return;
    }
    case 53: {
      // A home that is there is the one ReadTail found.
      if (!target->names_file) {
        r.Fact("missing", "SFDOORS.DAT in any letter case");
        ReportDropFilesIn(r, target->path);
        return;
      }
      const std::optional<std::string> directory = FindPath(DirectoryPart(file));
      if (!directory) return;
      const std::string name(LastComponent(file));
      std::optional<std::vector<std::string>> spellings;
      if (!Raised([&] { spellings = SpellingsOf(InDirectory(*directory, name)); }) && spellings) {
        std::string seen;
        for (const std::string& spelling : *spellings) seen += (seen.empty() ? "" : ", ") + r.Shown(spelling);
        r.Fact("spellings-seen", (seen.empty() ? "none of " : seen + " of ") + r.Shown(name) +
                                     " in any letter case, in " + r.Path(AbsolutePath(*directory)));
      } else {
        r.Fact("spellings-seen",
               "not seen: the directory cannot be listed; tried as typed and in upper case");
      }
      ReportDropFilesIn(r, *directory);
      return;
    }
    case 76: {
      const auto [existing, missing] =
          ExistingPart(target->names_file ? DirectoryPart(file) : std::string(target->path));
      r.Fact("exists-up-to", r.Path(AbsolutePath(existing)));
      if (!missing.empty()) r.Fact("missing", r.Shown(missing));
      // "DORINFO.DEF" that is not there is taken for a home directory.
      if (!target->names_file && !last.empty() && missing == last && NearestFormat(last)) known_names(last);
      return;
    }
    default:
      return;
  }
}

std::string ProbeText(ProbeResult result, std::string_view exists) {
  return result == ProbeResult::kWouldCreate ? "would be created" : std::string(exists);
}

std::string_view FormText(bool named) { return named ? "drop file" : "home directory"; }

// What was read, or for a file too short for its format, what it held.
void ReportInput(Report& r, std::string_view typed, const DropFileReading* reading,
                 const std::optional<NumberedError>& error, std::chrono::microseconds lock_wait) {
  r.Section("input");
  r.Fact("tail", r.Path(typed));
  if (reading == nullptr) {
    const std::optional<ShortFile> read =
        error && error->number() == 62 ? ReadShortFile(typed) : std::nullopt;
    if (!read) {
      r.Fact("path", "none read");
      return;
    }
    r.Fact("form", FormText(read->named));
    r.Fact("path", r.Path(AbsolutePath(read->path)));
    r.Fact("lock-wait", LockWaitText(lock_wait));
    r.Fact("format", FormatName(read->format));
    r.Fact("lines-read", std::to_string(read->lines.size()) + ": the file ends there");
    return;
  }
  r.Fact("form", FormText(reading->named));
  r.Fact("path", r.Path(AbsolutePath(reading->path)));
  r.Fact("lock-wait", LockWaitText(lock_wait));
  std::optional<std::vector<std::string>> spellings;
  if (const std::optional<NumberedError> unlisted = Raised([&] { spellings = SpellingsOf(reading->path); })) {
    r.Fact("spellings", "not seen: " + RefusalText(r, *unlisted));
  } else if (!spellings) {
    r.Fact("spellings", "not seen: the directory cannot be listed");
    r.Fact("chosen", "the name as typed, else in upper case");
  } else {
    std::string list;
    for (const std::string& spelling : *spellings) list += (list.empty() ? "" : ", ") + r.Shown(spelling);
    r.Fact("spellings", list);
    r.Fact("chosen", spellings->size() <= 1 ? "the only spelling"
                                            : "the most recently modified (the one typed on a tie)");
  }
  r.Fact("format", FormatName(reading->format));
  r.Fact("lines-read", std::to_string(reading->lines_read));
  r.Fact("line-ends", LineEndsText(reading->ends));
}

void ReportCaller(Report& r, const DoorLines& lines, const DropFileReading& reading) {
  r.Section("caller");
  constexpr std::string_view kKeys[] = {"name", "baud", "port", "minutes", "ansi", "security"};
  for (std::size_t i = 0; i < kDoorFieldCount; ++i) {
    const std::string& value = lines.entry(EntryOf(static_cast<DoorField>(i)));
    r.Fact(kKeys[i], r.Shown(value) + " (" + Lines(reading.sources[i]) + ")");
  }
  r.Fact("caller",
         std::string(reading.local ? "local" : "remote") + " (" + Lines(reading.local_source) + ")");
}

}  // namespace

namespace {

int CheckSteps(const std::string& typed, const CallerSocket& caller, ByteOutput& out, bool unicode) {
  // The caller's socket is found before any file is opened, as the run
  // finds it.
  if (caller.refused >= 0)
    Raise(52, Step::kSocketCheck, "--socket " + std::to_string(caller.refused) + " is no open socket");
  const bool socket = caller.from != CallerSocket::From::kNone;
  // Standard output is examined as the run examines it; nothing is drawn.
  const ConsoleOutput console =
      socket ? SocketConsoleOutput() : ChooseConsoleOutput(StandardOutputIsTerminal());
  const ConsoleFacts& facts = console.facts;
  const GlyphTable* glyphs = console.screen          ? &console.screen->glyphs
                             : console.stream_glyphs ? &*console.stream_glyphs
                                                     : nullptr;
  // A console of the system's own takes the report as Unicode.
  const std::optional<GlyphTable> utf8 = unicode ? NamedCharsetGlyphs("UTF-8") : std::nullopt;
  Report r(out, utf8 ? &*utf8 : glyphs, unicode);

  // The run's own steps: the read, then every write the run would make,
  // probed instead of made.
  FileTable files;
  DoorLines lines;
  DropFileReading reading;
  std::optional<NumberedError> error = Raised([&] { reading = ReadDoorInformation(files, typed, lines); });
  files.CloseAllQuietly();
  ReportInput(r, typed, error ? nullptr : &reading, error, files.last_lock_wait());
  if (!error) ReportCaller(r, lines, reading);

  r.Section("output");
  const std::array<std::string, kDoorFileLines> texts = DoorFileLines(lines);
  r.Fact("doorfile", r.Path(AbsolutePath("DOORFILE.SR")));
  if (error) {
    r.Fact("written", "nothing: the run fails before it writes");
  } else {
    for (std::size_t i = 0; i < texts.size(); ++i)
      r.Fact("line-" + std::to_string(i + 1), r.Shown(texts[i]) + " CR LF");
  }
  std::vector<std::string> names;
  const std::optional<NumberedError> listing = Raised([&] { names = DoorFileNames(); });
  std::string others;
  for (std::size_t i = 1; i < names.size(); ++i) others += (others.empty() ? "" : ", ") + r.Shown(names[i]);
  r.Fact("other-spellings", others.empty() ? "none" : others);
  if (listing && !error) error = listing;
  for (const std::string& name : names) {
    ProbeResult result = ProbeResult::kExists;
    const std::optional<NumberedError> refused =
        Raised([&] { result = files.Probe(name, OpenPurpose::kWriting, kDoorFileSteps); });
    const std::string key = "write " + r.Shown(name);
    if (refused) {
      r.Fact(key, "refused: " + RefusalText(r, *refused));
      if (!error) error = refused;
    } else {
      r.Fact(key, ProbeText(result, "would be rewritten"));
    }
    r.Fact("lock-wait", LockWaitText(files.last_lock_wait()));
  }

  // A failed run logs its error; a log that cannot be written ends it in
  // the fatal report.
  std::optional<NumberedError> fatal;
  std::string log_name = "PAXLOR.ERR";
  if (const std::optional<NumberedError> unnamed =
          Raised([&] { log_name = NameInCurrentDirectory("PAXLOR.ERR"); }))
    fatal = unnamed;
  ProbeResult log_result = ProbeResult::kExists;
  const bool log_probed = !fatal;
  if (log_probed)
    fatal = Raised([&] { log_result = files.Probe(log_name, OpenPurpose::kAppending, kErrorLogSteps); });
  const std::string log_key = "log " + r.Path(AbsolutePath(log_name));
  if (fatal)
    r.Fact(log_key, "refused: " + RefusalText(r, *fatal));
  else
    r.Fact(log_key, ProbeText(log_result, "would be appended to"));
  if (log_probed) r.Fact("lock-wait", LockWaitText(files.last_lock_wait()));
  r.Fact("predicted",
         "61 Disk full if the disk fills up, 70 Permission denied if another node takes a lock first "
         "(a prediction: only a write can find these)");

  r.Section("terminal");
  constexpr std::string_view kKinds[] = {"terminal", "file", "pipe", "socket", "other"};
  if (socket) {
    r.Fact("socket", "handle " + std::to_string(caller.handle) +
                         (caller.from == CallerSocket::From::kOption ? " (from --socket)"
                                                                     : " (from DOOR32.SYS line 2)"));
  } else {
    if (caller.passed_over == CallerSocket::PassedOver::kNotUsedHere)
      r.Fact("socket", "none: DOOR32.SYS line 2 (" + r.Shown(caller.line_2) +
                           ") is not used on Linux, whose hosts pass no socket there");
    else if (caller.passed_over == CallerSocket::PassedOver::kNoOpenSocket)
      r.Fact("socket", "none: DOOR32.SYS line 2 (" + r.Shown(caller.line_2) + ") is no open socket");
    r.Fact("stdout", console.native_console ? "console" : kKinds[static_cast<int>(facts.kind)]);
  }
  r.Fact("mode", console.screen || console.native_console ? "screen" : "stream");
  // A console of the system's own is drawn cell by cell: no TERM, no
  // terminfo, no character set but its own.
  if (!socket && !console.native_console) r.Fact("TERM", facts.term_set ? r.Shown(facts.term) : "unset");
  if (socket) {
    r.Fact("terminfo", "built in (\"ansi-bbs\"): a socket is drawn on as an ansi-bbs terminal, 80x25");
    r.Fact("pc-terminal", "yes: a socket gets code page 437");
  } else if (facts.kind == OutputKind::kTerminal && !console.native_console) {
    if (facts.terminfo == terminfo::Source::kDatabase)
      r.Fact("terminfo", "found: " + r.Shown(facts.terminfo_path));
    else if (facts.terminfo == terminfo::Source::kBuiltIn)
      r.Fact("terminfo", "built in (" + r.Shown(facts.term) + "): no entry in the terminfo database");
    else
      r.Fact("terminfo", console.screen ? "none: the built-in ANSI profile" : "none");
    const std::optional<std::pair<int, int>> size = WindowSize();
    r.Fact("window",
           size ? std::to_string(size->second) + "x" + std::to_string(size->first) : std::string("unknown"));
    r.Fact("pc-terminal",
           facts.pc_terminal ? "yes: acsc sends the line-drawing characters as code page 437" : "no");
  }
  constexpr std::string_view kRules[] = {"PAXLOR_CHARSET",
                                         "PC terminal",
                                         "locale",
                                         "socket",
                                         "none: the bytes as they are",
                                         "console: its cells are Unicode"};
  r.Fact("charset-rule", kRules[static_cast<int>(facts.rule)]);
  r.Fact("charset", r.Shown(facts.charset));
  if (facts.setting_passed_over)
    r.Fact("PAXLOR_CHARSET", r.Shown(facts.setting) + " passed over: no character set of that name");
  if (console.screen || console.native_console)
    r.Fact("colour", facts.no_color ? "none: NO_COLOR is set" : "yes");

  r.Section("result");
  int status = 0;
  if (!error) {
    r.Fact("result", "would convert");
  } else {
    status = fatal ? kFatalStatus : error->number();
    r.Fact("result", "error " + std::to_string(error->number()));
    r.Fact("error-screen", " PAXLOR: Error Number:" + NumberText(static_cast<std::int16_t>(error->number())) +
                               "Has Occured!");
    r.Fact("message", ErrorMessage(error->number()));
    r.Fact("location", LocationText(error->step()));
    Explain(r, *error, typed);
    if (fatal) {
      r.Fact("fatal-report", std::string(ErrorMessage(fatal->number())) +
                                 " in line No line number in module PAXLOR   at address " +
                                 LocationText(fatal->step()));
    }
  }
  r.Fact("status", std::to_string(status));
  r.Send();
  return status;
}

// A step that failed in a way no step above foresaw: the report says so,
// with the error the run would meet there too.
int Unfinished(ByteOutput& out, const std::string& typed, const NumberedError& error) {
  Report r(out, nullptr);
  r.Section("result");
  r.Fact("result", "error " + std::to_string(error.number()));
  r.Fact("message", ErrorMessage(error.number()));
  r.Fact("location", LocationText(error.step()));
  Explain(r, error, typed);
  r.Fact("status", std::to_string(error.number()));
  r.Send();
  return error.number();
}

}  // namespace

int CheckRun(const TailOptions& options, ByteOutput& out, bool unicode) {
  const std::string typed = TypedText(JoinedTail(options.rest));
  // --socket without a number gives the usage, as the run does; one that
  // is no open socket fails first, whatever the path.
  const CallerSocket caller = FindCallerSocket(options, true);
  const bool refused = caller.refused >= 0;
  if ((options.socket_given && !options.socket) || (!refused && (typed.empty() || typed.front() == '-'))) {
    out.Write("Usage: PAXLOR (Path to SF home directory).\nError 201.\n");
    return kUsageStatus;
  }
  try {
    return CheckSteps(typed, caller, out, unicode);
  } catch (const NumberedError& error) {
    return Unfinished(out, typed, error);
  } catch (const std::bad_alloc&) {
    return Unfinished(out, typed, NumberedError(7, Step::kUnexpected));
  }
}

}  // namespace paxlor
