/*
 * Works out what a run would do without doing it, and writes that as a report in sections, ending
 * with the status. CheckRun plans the run and hands the plan to CheckSteps, which calls the
 * reporting functions in turn; they add to one Report, and the writes are tried through one
 * FileTable, whose Probe stands in for the open. Errors met on the way are collected with Raised
 * instead of ending the report, and CheckSteps then picks the one the run would meet first. An
 * error that escapes this reaches CheckRun, where Unfinished writes a short report of the result
 * alone.
 */
#include "run/check.h"

#include <array>
#include <chrono>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "charset/named_charsets.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/forming.h"
#include "dropfiles/reading.h"
#include "dropfiles/writing.h"
#include "errors/numbered_error.h"
#include "files/file_table.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "run/caller_socket.h"
#include "run/check_explain.h"
#include "run/check_report.h"
#include "run/command_tail.h"
#include "run/console_choice.h"
#include "run/door_command.h"
#include "run/door_information.h"
#include "run/error_trap.h"
#include "run/exit_status.h"
#include "run/run_plan.h"
#include "run/screen_layout.h"

namespace paxlor {

namespace {

// Counts of zero are left out and the others joined with commas: 12 CR LF ends and one last line
// without an end read "12 CR LF, 1 ended by the end of the file". Four zero counts read "none".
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

// How long a lock of another process's was waited for.
std::string LockWaitText(std::chrono::microseconds wait) {
  if (wait.count() == 0) return "none";
  // Rounds to the nearest hundredth of a second: 1,234,567 microseconds plus 5,000, divided by
  // 10,000, is 123, shown as 1.23 s. A wait shorter than 5 milliseconds reads 0.00 s, which still
  // tells it from no wait at all.
  const long long centiseconds = (wait.count() + 5'000) / 10'000;
  // Adding 100 keeps the leading zero: 5 hundredths become 105, and dropping the first digit
  // leaves 05.
  const std::string digits = std::to_string(100 + centiseconds % 100);
  return std::to_string(centiseconds / 100) + "." + digits.substr(1) + " s";
}

// The words for a file that exists come from the caller, because a drop file would be rewritten
// and the log appended to.
std::string ProbeText(ProbeResult result, std::string_view exists) {
  return result == ProbeResult::kWouldCreate ? "would be created" : std::string(exists);
}

std::string_view FormText(bool named) { return named ? "drop file" : "home directory"; }

// What was read, or for a file too short for its format, what it held.
void ReportInput(Report& r, std::string_view typed, const DropFileReading* reading, const ShortFile* read,
                 std::chrono::microseconds lock_wait) {
  r.Section("input");
  r.Fact("tail", r.Path(typed));
  // Without a reading there is at most a ShortFile, which CheckSteps looks for on error 62 alone.
  // With neither, the section ends at the path line.
  if (reading == nullptr) {
    if (read == nullptr) {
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
  // Three outcomes are told apart: an error was raised, no list came back, or the spellings did.
  // The report goes on after each of them, since the file itself has been read by now and the list
  // is only for show.
  if (const std::optional<NumberedError> unlisted = Raised([&] { spellings = SpellingsOf(reading->path); })) {
    r.Fact("spellings", "not seen: " + RefusalText(r, *unlisted));
  } else if (!spellings) {
    r.Fact("spellings", "not seen: the directory cannot be listed");
    r.Fact("chosen", "the name as typed, else in upper case");
  } else {
    std::string list;
    for (const std::string& spelling : *spellings) list += (list.empty() ? "" : ", ") + r.Shown(spelling);
    r.Fact("spellings", list);
    // An empty list gets the same words as a list of one.
    r.Fact("chosen", spellings->size() <= 1 ? "the only spelling"
                                            : "the most recently modified (the one typed on a tie)");
  }
  r.Fact("format", FormatName(reading->format));
  r.Fact("lines-read", std::to_string(reading->lines_read));
  r.Fact("line-ends", LineEndsText(reading->ends));
}

void ReportCaller(Report& r, const DropFileReading& reading) {
  const CallerRecord& caller = reading.caller;
  const CallerSummary summary = SummaryOf(caller);
  r.Section("caller");
  // Gives the source of a value as its line or lines in the drop file, or says that no line gave
  // it, so that a summary value without a source can be told from one that was read.
  auto from = [&caller](CallerField field) {
    return caller.Has(field) ? " (" + LinesText(caller.SourceOf(field)) + ")" : std::string(" (no line)");
  };
  // The summary holds one name, so the line cited is the alias's when the caller has an alias and
  // the real name's otherwise.
  r.Fact("name", r.Shown(summary.name) +
                     from(caller.Has(CallerField::kAlias) ? CallerField::kAlias : CallerField::kRealName));
  // For a local caller the line cited is the one that gave the comm type, even when the file has a
  // baud line of its own.
  r.Fact("baud", r.Shown(summary.baud) + (caller.local() ? " (" + LinesText(caller.comm_source) + ")"
                                                         : from(CallerField::kBaud)));
  r.Fact("port", r.Shown(summary.port) + from(CallerField::kPort));
  r.Fact("minutes", r.Shown(summary.minutes) + from(CallerField::kMinutes));
  r.Fact("ansi", std::string(summary.ansi ? "yes" : "no") + " (" + LinesText(caller.graphics_source) + ")");
  r.Fact("security", r.Shown(summary.security) + from(CallerField::kSecurity));
  r.Fact("caller", std::string(CommName(caller.comm)) + " (" + LinesText(caller.comm_source) + ")");
}

// The DOS door's terms: the drives it sees, and its COM port.
void ReportDos(Report& r, const RunPlan& plan) {
  // Either a DOS door or --com is enough for this section; with neither, not even its heading is
  // written.
  if (!plan.dos && !plan.com) return;
  r.Section("dos");
  if (plan.dos) {
    for (const DosDrive& drive : plan.dos->drives)
      r.Fact("drive-" + std::string(1, drive.letter), r.Path(drive.folder));
    if (plan.dos->drives.empty())
      r.Fact("drives", NamesHaveShortForms() ? "none: the folders' 8.3 short names, as Windows gives them"
                                             : "none: the root is C:, as with --drive C:=/");
  }
  if (plan.com)
    r.Fact("com", "COM" + std::to_string(*plan.com) + " (from --com): every file says a remote caller there");
}

// One file the run would write: its lines and where each comes from, its
// spellings, and its open, probed instead of made.  The planning's error
// goes to `planned`, the probe's to `opened`.
void ReportFile(Report& r, FileTable& files, std::string_view typed, const DropFileReading* reading,
                const FormingContext& context, std::vector<PlannedFile>& named,
                std::optional<NumberedError>& planned, std::optional<NumberedError>& opened) {
  r.Section("output");
  PlannedFile file;
  // A path that cannot be made into a file name is neither probed nor added to named, and the
  // report shows it as typed. Its error goes to planned only when no earlier file has put one
  // there, so the first error stays.
  if (const std::optional<NumberedError> unnamed =
          Raised([&] { file = NameFile(typed, context.dos.has_value()); })) {
    r.Fact("drop-file", r.Path(AbsolutePath(std::string(typed))));
    r.Fact("written", "refused: " + RefusalText(r, *unnamed));
    if (!planned) planned = unnamed;
    return;
  }
  r.Fact("drop-file", r.Path(AbsolutePath(file.names.front())));
  // With no reading there are no lines to form, yet the spellings found above are still probed
  // below. With one, the test against the input file comes before the forming, and both run inside
  // one Raised, so the first of them to raise is the refusal shown and the other error is never
  // reached.
  std::optional<NumberedError> refused;
  if (reading == nullptr) {
    r.Fact("written", "nothing: the run fails before it writes");
  } else if ((refused = Raised([&] {
                RefuseInputAsOutput(file, reading->path);
                FormFile(file, reading->caller, context);
              }))) {
    r.Fact("written", "refused: " + RefusalText(r, *refused));
    if (!planned) planned = refused;
  } else {
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
      const FormedLine& line = file.lines[i];
      // BBSDEV.DRP's text is UTF-8, shown as a path is.
      std::string text = file.format == DropFormat::kBbsdevDrp ? r.Path(line.text) : r.Shown(line.text);
      // The door's socket is made by a run only.
      if (line.origin.kind == LineOrigin::Kind::kDoorSocket && line.text == std::to_string(kUnmadeDoorSocket))
        text = "(the door's socket)";
      // A cut and a note follow the origin, each after a semicolon: a text of 25 bytes with a
      // cut_from of 40 adds "; cut to 25 bytes from 40". A cut_from of 0 means that the line is
      // whole.
      std::string value = text + " CR LF, " + OriginText(line.origin, reading->caller);
      if (line.cut_from != 0)
        value +=
            "; cut to " + std::to_string(line.text.size()) + " bytes from " + std::to_string(line.cut_from);
      if (!line.note.empty()) value += "; " + r.Plain(line.note);
      r.Fact("line-" + std::to_string(i + 1), value);
    }
  }
  // Added even when the file was refused or never formed, so that the door's command is worked out
  // with the names of these files too.
  named.push_back(file);
  std::string others;
  for (std::size_t i = 1; i < file.names.size(); ++i)
    others += (others.empty() ? "" : ", ") + r.Shown(file.names[i]);
  r.Fact("other-spellings", others.empty() ? "none" : others);
  // A refusal does not stop the loop: each spelling gets its own line, and only the first refusal
  // among all the files is kept in opened.
  for (const std::string& name : file.names) {
    // The starting value is not shown unless Probe returns it: after a refusal the result is
    // passed over, and otherwise Probe has set it.
    ProbeResult result = ProbeResult::kExists;
    const std::optional<NumberedError> probe =
        Raised([&] { result = files.Probe(name, OpenPurpose::kWriting, kDoorFileSteps); });
    const std::string key = "write " + r.Path(NativeSeparators(name));
    if (probe) {
      r.Fact(key, "refused: " + RefusalText(r, *probe));
      if (!opened) opened = probe;
    } else {
      r.Fact(key, ProbeText(result, "would be rewritten"));
    }
    // Asked for right after the probe it belongs to, because the next probe may have a wait of its
    // own.
    r.Fact("lock-wait", LockWaitText(files.last_lock_wait()));
  }
}

// The door the run would start, its placeholders replaced by the files
// `named`; the error that keeps it from starting goes to `refused`.
void ReportDoor(Report& r, const DoorPlan& door, bool bridge, const std::vector<PlannedFile>& named,
                std::optional<NumberedError>& refused) {
  r.Section("door");
  std::optional<DoorCommand> command;
  // A check makes no socket, so the command is formed with the same words that stand for the
  // socket in the drop file's lines.
  const std::optional<std::string> socket =
      bridge ? std::optional<std::string>("(the door's socket)") : std::nullopt;
  refused = Raised([&] { command = FormDoorCommand(door, named, socket); });
  // When the command cannot be formed, the door's words are shown as the plan holds them,
  // placeholders included, and the reason follows on the "started" line.
  const std::vector<std::string>& arguments = command ? command->arguments : door.command;
  std::string line;
  for (const std::string& argument : arguments) line += (line.empty() ? "" : " ") + r.Path(argument);
  r.Fact("command", line);
  if (door.program)
    r.Fact("program", r.Path(NativeSeparators(AbsolutePath(door.program->path))) +
                          (door.program->searched ? " (found by the search)" : " (as given)"));
  if (refused) {
    r.Fact("started", "refused: " + RefusalText(r, *refused) + " (the door, not a drop file)");
    return;
  }
  // From here on command holds a value: it stays empty only when FormDoorCommand raised, and that
  // case has returned above.
  r.Fact("BBSDEV_DRP", command->bbsdev_drp ? r.Path(*command->bbsdev_drp)
                                           : std::string("removed: no BBSDEV.DRP is written"));
  if (bridge)
    r.Fact("socket", "its own, over 127.0.0.1, relayed to the caller (--bridge; --check makes none)");
  r.Fact("started", "after the final screen's pause of about two seconds (--check starts nothing)");
}

// A failed run logs its error; a log that cannot be written ends it in
// the fatal report, whose error this returns.
std::optional<NumberedError> ReportLog(Report& r, FileTable& files) {
  std::optional<NumberedError> fatal;
  // Starts as the bare name so that there is still a path to print when NameInCurrentDirectory
  // raises. In that case nothing is probed, and the lock-wait line is left out because no probe
  // has set it.
  std::string log_name(kErrorLogName);
  if (const std::optional<NumberedError> unnamed =
          Raised([&] { log_name = NameInCurrentDirectory(kErrorLogName); }))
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
  return fatal;
}

// Where the screen would go, and in which character set.
void ReportTerminal(Report& r, const CallerSocket& caller, const ConsoleOutput& console) {
  const bool socket = caller.from != CallerSocket::From::kNone;
  const ConsoleFacts& facts = console.facts;
  r.Section("terminal");
  // Indexed by the numeric value of OutputKind, so the words must stand in the order of its
  // values. The assert compares only the number of words, so a change of order has to be made in
  // both places.
  constexpr std::array<std::string_view, 5> kKinds{"terminal", "file", "pipe", "socket", "other"};
  static_assert(kKinds.size() == kOutputKindCount, "a word for every kind of output");
  if (socket) {
    r.Fact("socket", "handle " + std::to_string(caller.handle) +
                         (caller.from == CallerSocket::From::kOption ? " (from --socket)"
                                                                     : " (from " + caller.where + ")"));
  } else {
    if (caller.passed_over == CallerSocket::PassedOver::kNotUsedHere)
      r.Fact("socket", "none: " + caller.where + " (" + r.Shown(caller.handle_text) +
                           ") is not used on Linux, whose hosts pass no socket there");
    else if (caller.passed_over == CallerSocket::PassedOver::kNoOpenSocket)
      r.Fact("socket", "none: " + caller.where + " (" + r.Shown(caller.handle_text) + ") is no open socket");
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
    // Windows describes its console as kTerminal too, so the native console is ruled out here: the
    // terminfo, window and PC terminal lines are for a terminal reached through a stream of bytes.
    if (facts.terminfo == terminfo::Source::kDatabase)
      r.Fact("terminfo", "found: " + r.Shown(facts.terminfo_path));
    else if (facts.terminfo == terminfo::Source::kBuiltIn)
      r.Fact("terminfo", "built in (" + r.Shown(facts.term) + "): no entry in the terminfo database");
    else
      r.Fact("terminfo", console.screen ? "none: the built-in ANSI profile" : "none");
    // The second number of the pair is printed first: (25, 80) reads 80x25, the same form as in
    // the socket's terminfo line.
    const std::optional<std::pair<int, int>> size = WindowSize();
    r.Fact("window",
           size ? std::to_string(size->second) + "x" + std::to_string(size->first) : std::string("unknown"));
    r.Fact("pc-terminal",
           facts.pc_terminal ? "yes: acsc sends the line-drawing characters as code page 437" : "no");
  }
  // Indexed by the numeric value of CharsetRule, as kKinds is by its own enum: a new rule needs
  // its words at the matching place, not merely somewhere in the list.
  constexpr std::array<std::string_view, 7> kRules{"PAXLOR_CHARSET",
                                                   "PC terminal",
                                                   "locale",
                                                   "socket",
                                                   "none: the bytes as they are",
                                                   "console: its cells are Unicode",
                                                   "drop file: BBSDEV.DRP line 12"};
  static_assert(kRules.size() == kCharsetRuleCount, "words for every rule");
  std::string rule(kRules[static_cast<int>(facts.rule)]);
  if (facts.rule == CharsetRule::kDropFile) rule += " (" + r.Shown(facts.charset) + ")";
  r.Fact("charset-rule", rule);
  r.Fact("charset", r.Shown(facts.charset));
  if (facts.setting_passed_over)
    r.Fact("PAXLOR_CHARSET", r.Shown(facts.setting) + " passed over: no character set of that name");
  if (console.screen || console.native_console)
    r.Fact("colour", facts.no_color ? "none: NO_COLOR is set" : "yes");
}

// How the run would end: the status it returns.
int ReportResult(Report& r, const std::optional<NumberedError>& error,
                 const std::optional<NumberedError>& fatal, std::string_view typed, const ShortFile* read) {
  r.Section("result");
  int status = kConvertedStatus;
  if (!error) {
    r.Fact("result", "would convert");
  } else {
    // Only a failed run writes the log, so fatal counts only beside an error. Error 62 gives
    // status 62 when the log can be written and kFatalStatus when it cannot; with no error, a
    // refused log still leaves "would convert". The lines below name the first error in both
    // cases.
    status = fatal ? kFatalStatus : error->number();
    r.Fact("result", "error " + std::to_string(error->number()));
    r.Fact("error-screen", std::string(kErrorScreenStart) +
                               NumberText(static_cast<std::int16_t>(error->number())) +
                               std::string(kErrorScreenEnd));
    r.Fact("message", ErrorMessage(error->number()));
    r.Fact("location", LocationText(error->step()));
    Explain(r, *error, typed, read);
    if (fatal) {
      r.Fact("fatal-report", FatalReportText(*fatal));
    }
  }
  r.Fact("status", std::to_string(status));
  return status;
}

// Sets the order of the sections and settles which error is the run's. A refused --socket raises
// before the Report is made, so it passes straight to CheckRun and is reported without the other
// sections.
int CheckSteps(const RunPlan& plan, FileTable& files, ByteOutput& out, bool unicode) {
  const std::string& typed = plan.typed;
  // The caller's socket is found before any file is opened, as the run
  // finds it.
  RefuseClosedSocket(plan.socket.refused);
  // Standard output is examined as the run examines it; nothing is drawn.
  const ConsoleOutput& console = *plan.console;
  // Points into the plan's console, or is null when neither a screen nor a stream table exists.
  // The plan and the local utf8 table both outlive the Report that is given a pointer to one of
  // them.
  const GlyphTable* glyphs = console.screen          ? &console.screen->glyphs
                             : console.stream_glyphs ? &*console.stream_glyphs
                                                     : nullptr;
  // A console of the system's own takes the report as Unicode.
  const std::optional<GlyphTable> utf8 = unicode ? NamedCharsetGlyphs("UTF-8") : std::nullopt;
  // The Unicode console is asked about first, so it decides even when standard error is a file or
  // a pipe.
  const Report::PathForm paths = unicode                                ? Report::PathForm::kUtf8
                                 : IsFileOrPipe(StandardStream::kError) ? Report::PathForm::kAsTheyStand
                                                                        : Report::PathForm::kGlyphs;
  Report r(out, utf8 ? &*utf8 : glyphs, paths);

  // The run's own steps: the read, which the plan made, then every write
  // the run would make, probed instead of made.
  std::optional<NumberedError> error = plan.error;
  const DropFileReading* reading = plan.reading ? &*plan.reading : nullptr;
  // A file too short for its format is read to its end once, for the input
  // and the result.
  const std::optional<ShortFile> short_file =
      error && error->number() == 62 ? ReadShortFile(typed) : std::nullopt;
  const ShortFile* read = short_file ? &*short_file : nullptr;
  // The wait shown is that of the plan's read, so it has to be fetched here, before the probes
  // below bring waits of their own.
  ReportInput(r, typed, reading, read, files.last_lock_wait());
  if (reading != nullptr) ReportCaller(r, *reading);
  ReportDos(r, plan);
  // The writes the run would make, in its order: every file formed, the
  // door looked for, then each file opened.  The first error is the run's.
  const FormingContext context = plan.ForFiles();
  // Kept apart because the report probes each file right after forming it, while the run forms
  // them all first. If the first file cannot be opened and the second cannot be formed, the report
  // meets the open's error first, but the run would end with the second file's.
  std::optional<NumberedError> planned;
  std::optional<NumberedError> opened;
  std::vector<PlannedFile> named;
  for (const std::string& write : plan.writes)
    ReportFile(r, files, write, reading, context, named, planned, opened);
  const std::optional<NumberedError> fatal = ReportLog(r, files);
  std::optional<NumberedError> door;
  // Needs named complete, so it must come after the loop over the writes.
  if (plan.door) ReportDoor(r, *plan.door, plan.bridge, named, door);
  // An error already in the plan stays, as it came before any write. Otherwise the first one set
  // is taken, in the order of forming, door and open; the log's error is not among them, since the
  // log is written only after a failure.
  for (const std::optional<NumberedError>* next : {&planned, &door, &opened})
    if (!error) error = *next;
  ReportTerminal(r, plan.socket, console);
  const int status = ReportResult(r, error, fatal, typed, read);
  r.Send();
  return status;
}

// A step that failed in a way no step above foresaw: the report says so,
// with the error the run would meet there too.
int Unfinished(ByteOutput& out, const std::string& typed, const NumberedError& error) {
  // Made without glyphs or a path form, because the error may have come before there was a plan to
  // take them from. The log is not probed here either, so the status is simply the error's number.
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
  // Worked out before the try block because both handlers pass it on to Unfinished.
  const std::string typed = TypedPath(options.rest);
  try {
    SystemClock clock;
    FileTable files;
    const RunPlan plan = PlanRun(options, clock, files, true);
    // A tail that breaks the usage gets the two usage lines in place of a report, and no section
    // is begun.
    if (plan.usage) {
      out.Write(std::string(kUsageLine) + "\n" + std::string(kUsageErrorLine) + "\n");
      return kUsageStatus;
    }
    return CheckSteps(plan, files, out, unicode);
  } catch (const NumberedError& error) {
    return Unfinished(out, typed, error);
  } catch (const std::bad_alloc&) {
    // Running out of memory is turned into error 7, so that it ends in the same short report, with
    // a status, as an error raised by number.
    return Unfinished(out, typed, NumberedError(7, Step::kUnexpected));
  }
}

}  // namespace paxlor
