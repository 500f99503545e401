#include "run/screen_layout.h"

#include <string>

#include "run/exit_status.h"

namespace paxlor {

namespace {

// Code page 437 bytes of the frame and the bullet.
constexpr char kTopLeft = '\xDA';
constexpr char kHorizontal = '\xC4';
constexpr char kTopRight = '\xBF';
constexpr char kVertical = '\xB3';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';

constexpr int kRed = 4;
constexpr int kLightGrey = 7;
constexpr int kLightRed = 12;
constexpr int kBrightWhite = 15;
constexpr int kLightGreenBlinking = 26;
constexpr int kLightRedBlinking = 28;

constexpr int kStatusRow = 22;

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string FrameEdge(int blanks, char left, char right) {
  return Blanks(blanks) + left + std::string(63, kHorizontal) + right;
}

void Paint(TextConsole& console, int colour, std::string_view text) {
  console.SetColour(colour);
  console.WriteText(text);
}

void PaintLine(TextConsole& console, int colour, std::string_view text) {
  console.SetColour(colour);
  console.WriteLine(text);
}

void PaintBanner(TextConsole& console) {
  const std::string left_edge = Blanks(5) + kVertical;
  const std::string front_edge = std::string(" ") + kVertical;
  console.WriteLine("");
  console.WriteLine("");
  PaintLine(console, kLightRed, FrameEdge(7, kTopLeft, kTopRight));
  Paint(console, kRed, Blanks(5) + kTopLeft + kHorizontal);
  Paint(console, kLightRed, std::string(1, kVertical));
  Paint(console, kBrightWhite, Blanks(26) + "PAXLOR  v1.0\xE1");
  PaintLine(console, kLightRed, Blanks(24) + kVertical);
  Paint(console, kRed, left_edge);
  Paint(console, kLightRed, front_edge);
  Paint(console, kBrightWhite, Blanks(17) + "Written By: Vornakel Consulting");
  PaintLine(console, kLightRed, Blanks(15) + kVertical);
  Paint(console, kRed, left_edge);
  Paint(console, kLightRed, front_edge);
  Paint(console, kBrightWhite, Blanks(10) + "Now writing necessary files, Please stand by...");
  PaintLine(console, kLightRed, Blanks(6) + kVertical);
  Paint(console, kRed, left_edge);
  PaintLine(console, kLightRed, FrameEdge(1, kBottomLeft, kBottomRight));
  PaintLine(console, kRed, FrameEdge(5, kBottomLeft, kBottomRight));
}

void PaintCallerSummary(TextConsole& console, const CallerSummary& caller, std::string_view time_phrase,
                        std::string_view date_phrase) {
  console.SetColour(kBrightWhite);
  console.WriteLine("");
  console.WriteLine("    \xFE User Information:");
  console.TabToColumn(10);
  console.WriteText("\xFE ");
  console.WriteText(caller.name);
  console.WriteText(" Into Door With ");
  console.WriteText(caller.minutes);
  console.WriteLine(" Minutes Remaining,");
  console.TabToColumn(10);
  console.WriteText("\xFE at");
  console.WriteText(time_phrase);
  console.WriteText(" on ");
  console.WriteText(date_phrase);
  console.WriteLine(".");
  console.TabToColumn(10);
  console.WriteText("\xFE Security level: ");
  console.WriteText(caller.security);
  console.TabToColumn(34);
  console.WriteText("\xFE Baud Rate: ");
  console.WriteText(caller.baud);
  console.TabToColumn(55);
  console.WriteText("\xFE Comm port: ");
  console.WriteLine(caller.port);
}

void PaintStatus(TextConsole& console, int colour, std::string_view status) {
  console.MoveCursor(kStatusRow, 5);
  console.WriteText("\xFE Status:");
  PaintLine(console, colour, status);
}

}  // namespace

void PaintRunScreen(TextConsole& console, const CallerSummary& caller, std::string_view time_phrase,
                    std::string_view date_phrase, std::string_view reading_name) {
  PaintBanner(console);
  PaintCallerSummary(console, caller, time_phrase, date_phrase);
  PaintStatus(console, kLightRedBlinking, " Working");
  // The file list always starts on row 15, however far the summary reached.
  console.MoveCursor(14, 1);
  console.SetColour(kBrightWhite);
  console.WriteLine("");
  console.TabToColumn(5);
  console.WriteLine("\xFE File Information:");
  console.WriteLine("");
  console.TabToColumn(10);
  console.WriteLine("\xFE Reading " + std::string(reading_name));
}

void PaintWritingPlace(TextConsole& console, std::size_t index, std::size_t count,
                       std::string_view screen_name) {
  constexpr std::size_t kPlaces = 9;
  constexpr std::size_t kPerRow = 3;
  constexpr std::int16_t kColumns[kPerRow] = {10, 33, 56};
  if (index >= kPlaces) return;  // counted in the last place
  if (index == 0) console.WriteLine("");
  const bool more = index == kPlaces - 1 && count > kPlaces;
  const std::string text = more ? "\xFE And " + std::to_string(count - index) + " More"
                                : "\xFE Writing " + std::string(screen_name);
  console.TabToColumn(kColumns[index % kPerRow]);
  // A row's last place ends its row, so that the stream gets no cursor
  // moves.
  if (index % kPerRow == kPerRow - 1 || index + 1 == count || more)
    console.WriteLine(text);
  else
    console.WriteText(text);
}

void PaintFinalStatus(TextConsole& console) {
  PaintStatus(console, kLightGreenBlinking, " Done!" + Blanks(19));
  console.SetColour(kLightGrey);
}

void PaintUsage(TextConsole& console) {
  console.ClearScreen();
  console.WriteLine(kUsageLine);
  console.WriteLine(kUsageErrorLine);
}

void PaintErrorScreen(TextConsole& console, int number) {
  console.ClearScreen();
  Paint(console, kBrightWhite, " PAXLOR: Error Number:");
  console.SetColour(kLightRedBlinking);
  console.WriteNumber(static_cast<std::int16_t>(number));
  PaintLine(console, kBrightWhite, "Has Occured!");
  console.SetColour(kLightGrey);
}

}  // namespace paxlor
