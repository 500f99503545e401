// What the documents say against the code: the README's door tables
// against what each host's escapes name (a row that passes an escape
// naming another file than the drop file it lists would have PAXLOR fail
// on every call, and the door script skip every caller in silence), and
// the package description against the formats' list, and paxlor(5)'s
// tables of the files written against each format's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "dropfiles/formats.h"

namespace paxlor {
namespace {

// What an escape of a host's door command names, read from each host's
// own code and documentation.  `type` is the door's drop file type ("*":
// any); `names` is the file the escape then names, a drop file's name or
// one of:
//   "TYPE"   the file of the drop file type itself,
//   "HOME"   the node directory, which PAXLOR reads as a home: its SFDOORS.DAT,
//   "AFTER"  a directory, followed by the file's name in the command,
//   "-"      no file: a number or a handle.
struct Escape {
  std::string host;
  std::string escape;
  std::string type;
  std::string names;
};
const std::vector<Escape> kEscapes = {
    // Synchronet, src/sbbs3/xtrn_sec.cpp: %f by the program's drop file
    // type, XTRN.DAT for every type it has no case for, SFDOORS.DAT too.
    {"Synchronet", "%f", "SFDOORS.DAT", "XTRN.DAT"},
    {"Synchronet", "%f", "*", "TYPE"},
    {"Synchronet", "%n", "*", "HOME"},
    {"Synchronet", "%#", "*", "-"},
    {"Synchronet", "%H", "*", "-"},
    // WWIV 5, bbs/stuffin.cpp.
    {"WWIV", "%C", "*", "CHAIN.TXT"},
    {"WWIV", "%R", "*", "DOOR.SYS"},
    {"WWIV", "%E", "*", "DOOR32.SYS"},
    {"WWIV", "%D", "*", "DORINFO1.DEF"},
    {"WWIV", "%A", "*", "CALLINFO.BBS"},
    {"WWIV", "%N", "*", "-"},
    {"WWIV", "%H", "*", "-"},
    // Mystic: %P the node's temp directory, %3 the node.
    {"Mystic", "%P", "*", "AFTER"},
    {"Mystic", "%3", "*", "-"},
    // ENiGMA½: the file of the door's dropFileType.
    {"ENiGMA\xC2\xBD", "{dropFilePath}", "*", "TYPE"},
    {"ENiGMA\xC2\xBD", "{node}", "*", "-"},
    // The hosts that write BBSDEV.DRP name it in the environment.
    {"ANetBBS", "$BBSDEV_DRP", "*", "BBSDEV.DRP"},
};

// A file of the source tree.
std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(PAXLOR_SOURCE) + "/" + path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  bool in_code = false;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '`') in_code = !in_code;
    if (row[i] == '|' && !in_code) {
      const std::size_t first = cell.find_first_not_of(' ');
      cells.push_back(
          first == std::string::npos ? "" : cell.substr(first, cell.find_last_not_of(' ') + 1 - first));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

// The code spans of a cell.
std::vector<std::string> CodeSpans(const std::string& cell) {
  std::vector<std::string> spans;
  for (std::size_t at = cell.find('`'); at != std::string::npos;) {
    const std::size_t end = cell.find('`', at + 1);
    if (end == std::string::npos) break;
    spans.push_back(cell.substr(at + 1, end - at - 1));
    at = cell.find('`', end + 1);
  }
  return spans;
}

// The first drop file a cell names: a code span whose last part is one.
std::optional<DropFormat> DropFileOf(const std::string& cell) {
  for (const std::string& span : CodeSpans(cell)) {
    const std::size_t slash = span.find_last_of('/');
    const std::string name = slash == std::string::npos ? span : span.substr(slash + 1);
    if (const std::optional<DropFormat> format = FormatOfName(name)) return format;
  }
  return std::nullopt;
}

const Escape* Lookup(const std::string& host, const std::string& escape, DropFormat type) {
  for (const Escape& e : kEscapes)
    if (host.rfind(e.host, 0) == 0 && e.escape == escape && (e.type == "*" || FormatOfName(e.type) == type))
      return &e;
  return nullptr;
}

struct Row {
  std::string host;
  std::string command;
  DropFormat type;
};

// Every row of the README's door tables that names a drop file and
// passes an escape.
std::vector<Row> DoorRows() {
  std::vector<Row> rows;
  std::istringstream lines(ReadSource("README.md"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| ", 0) != 0) continue;
    const std::vector<std::string> cells = Cells(line);
    if (cells.size() < 3) continue;
    const std::optional<DropFormat> type = DropFileOf(cells[2]);
    if (!type) continue;
    for (const std::string& command : CodeSpans(cells[1])) rows.push_back({cells[0], command, *type});
  }
  return rows;
}

TEST(DocsTest, EachEscapeOfTheReadmeNamesTheDropFileItsRowLists) {
  const std::regex escape(R"(%[A-Za-z#0-9]|\{[A-Za-z]+\}|\$BBSDEV_DRP)");
  std::set<std::string> hosts_seen;
  int checked = 0;
  for (const Row& row : DoorRows()) {
    SCOPED_TRACE(row.host + ": " + row.command);
    for (auto it = std::sregex_iterator(row.command.begin(), row.command.end(), escape);
         it != std::sregex_iterator(); ++it) {
      const std::string found = it->str();
      const Escape* known = Lookup(row.host, found, row.type);
      ASSERT_NE(known, nullptr) << found << " is no escape this test knows of the host";
      if (known->names == "-") continue;
      std::string names = known->names;
      if (names == "TYPE") names = FormatName(row.type);
      if (names == "HOME") names = "SFDOORS.DAT";
      if (names == "AFTER") {
        const std::size_t after = static_cast<std::size_t>(it->position() + it->length());
        names = row.command.substr(after, row.command.find_first_of(" \"", after) - after);
      }
      EXPECT_EQ(FormatOfName(names), row.type)
          << found << " names " << names << ", the row lists " << FormatName(row.type);
      hosts_seen.insert(known->host);
      ++checked;
    }
  }
  // Every host the table knows has a recipe read, so the tables were found.
  std::set<std::string> hosts;
  for (const Escape& e : kEscapes) hosts.insert(e.host);
  EXPECT_EQ(hosts_seen, hosts);
  EXPECT_GE(checked, 10);
}

// The package's description names every format read, as the formats'
// list has them.
TEST(DocsTest, ThePackageDescriptionNamesEveryFormat) {
  const std::string cmake = ReadSource("CMakeLists.txt");
  const std::size_t start = cmake.find("set(CPACK_PACKAGE_DESCRIPTION \"");
  ASSERT_NE(start, std::string::npos);
  std::string description = cmake.substr(start, cmake.find("\")", start) - start);
  std::replace(description.begin(), description.end(), '\n', ' ');
  EXPECT_NE(description.find(FormatNameList(ReadFormats(), " or ")), std::string::npos) << description;
}

// The lines of paxlor(5)'s table "<title> written": line number to its text,
// with the page's escapes for a hyphen and a quote undone.
std::map<int, std::string> WrittenTable(const std::string& page, const std::string& title, int& count) {
  std::map<int, std::string> table;
  const std::size_t start = page.find(".SS " + title + " written\n");
  if (start == std::string::npos) return table;
  std::istringstream lines(page.substr(start));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  count = std::atoi(line.c_str());  // "52 lines."
  while (std::getline(lines, line) && line.rfind(".SS", 0) != 0) {
    if (line != ".TP 6") continue;
    std::string number;
    std::string text;
    std::getline(lines, number);
    std::getline(lines, text);
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
    table[std::atoi(number.c_str())] = text;
  }
  return table;
}

std::string Bold(std::string_view text) { return "\\fB" + std::string(text) + "\\fR"; }

// Each line of every layout stands in paxlor(5) under its number, with its
// fixed text, its default and the words of its choice as the page says
// them, so that the page cannot drift from what is written.
TEST(DocsTest, TheManualPagesTablesAreTheLayouts) {
  const std::string page = ReadSource("man/paxlor.5");
  for (const DropFormat format : ReadFormats()) {
    const std::span<const LineSpec> layout = Layout(format);
    if (layout.empty()) continue;  // BBSDEV.DRP: its own rules
    std::string title(FormatName(format));
    if (const std::size_t n = title.find("DORINFOn"); n != std::string::npos)
      title.replace(n + 7, 1, "\\fIn\\fP");
    SCOPED_TRACE(title);
    int count = 0;
    const std::map<int, std::string> table = WrittenTable(page, title, count);
    EXPECT_EQ(count, static_cast<int>(layout.size()));
    ASSERT_EQ(table.size(), layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
      const LineSpec& spec = layout[i];
      const int n = static_cast<int>(i + 1);
      SCOPED_TRACE("line " + std::to_string(n));
      ASSERT_EQ(table.count(n), 1u);
      const std::string& text = table.at(n);
      switch (spec.form) {
        case Form::kFixed:
          if (spec.text.empty())
            EXPECT_EQ(text.rfind("empty", 0), 0u) << text;
          else
            EXPECT_EQ(text, Bold(spec.text));
          break;
        case Form::kNumber:
        case Form::kCapped:
        case Form::kFirstWord:
          if (!spec.text.empty()) {
            EXPECT_NE(text.find("else " + Bold(spec.text)), std::string::npos) << text;
          }
          break;
        case Form::kText:
          EXPECT_NE(text.find(spec.text.empty() ? std::string("else empty") : "else " + Bold(spec.text)),
                    std::string::npos)
              << text;
          if (spec.limit != 77) {
            EXPECT_NE(text.find("cut to " + std::to_string(spec.limit) + " bytes"), std::string::npos)
                << text;
          }
          break;
        case Form::kGraphics:
        case Form::kLocalWord: {
          const std::string_view words = spec.text;
          const std::size_t bar = words.find('|');
          EXPECT_NE(text.find(Bold(words.substr(0, bar))), std::string::npos) << text;
          EXPECT_NE(text.find(Bold(words.substr(bar + 1))), std::string::npos) << text;
          break;
        }
        case Form::kDirectory:
          EXPECT_EQ(text, "the directory the file is written in");
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace
}  // namespace paxlor
