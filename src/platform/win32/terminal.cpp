// Standard output on Windows.  A pipe or a file gets the stream, as on
// Linux: code page 437 by default, PAXLOR_CHARSET as on Linux.  A console
// is drawn on cell by cell (console_screen.cpp).
#include "platform/terminal.h"

#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/charset.h"
#include "platform/terminal_profiles.h"

namespace paxlor {

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd), wait_left_(kWriteWaitBudget) {}

void DescriptorOutput::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  if (handle == INVALID_HANDLE_VALUE) {
    lost_ = true;
    return;
  }
  while (!bytes.empty()) {
    DWORD wrote = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) || wrote == 0)
      break;
    bytes.remove_prefix(wrote);
  }
  if (!bytes.empty()) lost_ = true;
}

std::optional<std::pair<int, int>> WindowSize() { return std::nullopt; }

ConsoleOutput ChooseConsoleOutput(bool stdout_is_terminal) {
  ConsoleOutput output;
  ConsoleFacts& facts = output.facts;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(1));
  const DWORD type = handle == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(handle);
  facts.kind = stdout_is_terminal       ? OutputKind::kTerminal
               : type == FILE_TYPE_DISK ? OutputKind::kFile
               : type == FILE_TYPE_PIPE ? OutputKind::kPipe
                                        : OutputKind::kOther;
  facts.never_waits = type == FILE_TYPE_DISK;
  const char* no_color = std::getenv("NO_COLOR");
  facts.no_color = no_color != nullptr && *no_color != '\0';
  // A console's cells are Unicode: PAXLOR_CHARSET has nothing to say there.
  if (stdout_is_terminal) {
    output.native_console = true;
    facts.rule = CharsetRule::kConsole;
    facts.charset = "UTF-16";
    return output;
  }
  output.stream_glyphs = SettingGlyphs(facts);
  if (!output.stream_glyphs) facts.charset = "CP437";
  return output;
}

bool IsOpenSocket(int) {
  // The socket screen is not built yet on Windows: any handle is refused.
  return false;
}

GlyphTable TextGlyphs() { return AsciiGlyphTable(); }

}  // namespace paxlor
