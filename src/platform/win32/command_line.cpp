#include "platform/win32/command_line.h"

namespace paxlor {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// One argument as CommandLineToArgvW reads it back: quoted where it holds a
// blank or a quote (or is empty), a quote escaped with a backslash, and the
// backslashes before a quote doubled.
std::wstring Quoted(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  std::wstring quoted = L"\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == argument.size()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (argument[i] == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted += argument[i];
  }
  quoted += L'"';
  return quoted;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
  std::vector<std::wstring> arguments;
  std::size_t at = 0;
  // The program's name: no backslash is special in it.
  std::wstring name;
  if (at < line.size() && line[at] == L'"') {
    for (++at; at < line.size() && line[at] != L'"'; ++at) name += line[at];
    if (at < line.size()) ++at;
  } else {
    for (; at < line.size() && !IsBlank(line[at]); ++at) name += line[at];
  }
  arguments.push_back(std::move(name));
  while (at < line.size() && IsBlank(line[at])) ++at;
  // Blanks at the end add no empty argument.
  if (at >= line.size()) return arguments;

  std::wstring argument;
  bool quoted = false;
  std::size_t backslashes = 0;
  while (at < line.size()) {
    const wchar_t c = line[at];
    if (IsBlank(c) && !quoted) {
      arguments.push_back(std::move(argument));
      argument.clear();
      backslashes = 0;
      while (at < line.size() && IsBlank(line[at])) ++at;
      if (at >= line.size()) return arguments;
      continue;
    }
    if (c == L'\\') {
      argument += c;
      ++backslashes;
      ++at;
      continue;
    }
    if (c != L'"') {
      argument += c;
      backslashes = 0;
      ++at;
      continue;
    }
    ++at;
    if (backslashes % 2 == 1 && quoted && (at >= line.size() || IsBlank(line[at]))) {
      // A backslash and the closing quote, the backslashes as typed.
      quoted = false;
      backslashes = 0;
      continue;
    }
    // As CommandLineToArgvW counts: 0 outside quotes, 1 inside.
    int quotes = quoted ? 1 : 0;
    if (backslashes % 2 == 0) {
      // Four backslashes before a quote lose two and leave two.
      argument.resize(argument.size() - backslashes / 2);
      ++quotes;
    } else {
      // Three lose two and leave one, then the quote itself is added.
      argument.resize(argument.size() - backslashes / 2 - 1);
      argument += L'"';
    }
    // In "a""b" the pair after a counts 2 and 3, which adds one quote and leaves the quoted part.
    for (; at < line.size() && line[at] == L'"'; ++at) {
      if (++quotes == 3) {
        argument += L'"';
        quotes = 0;
      }
    }
    quoted = quotes == 1;
    backslashes = 0;
  }
  arguments.push_back(std::move(argument));
  return arguments;
}

std::wstring JoinCommandLine(std::wstring_view program, const std::vector<std::wstring>& arguments) {
  std::wstring line = L"\"" + std::wstring(program) + L"\"";
  for (std::size_t i = 1; i < arguments.size(); ++i) line += L" " + Quoted(arguments[i]);
  return line;
}

}  // namespace paxlor
