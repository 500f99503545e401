/*
 * Paints the screens of a run as code page 437 text: banner, caller summary, status and file list,
 * then the usage text and the error screen. The functions pass state to one another only through
 * the console, whose cursor and current colour carry over from call to call. PaintRunScreen comes
 * first and leaves the cursor below the "Reading" line; PaintWritingPlace goes on from there,
 * index by index from 0; PaintFinalStatus then writes over the status row. A colour holds until
 * the next SetColour, so PaintFinalStatus and PaintErrorScreen end by setting light grey.
 */
#include "run/screen_layout.h"

#include <array>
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
// A blinking colour is the steady one plus 16: kLightRed, 12, becomes 28.
constexpr int kLightGreenBlinking = 26;
constexpr int kLightRedBlinking = 28;

// Just below the file list, whose places end on row 21, so the status can be repainted without
// touching the list.
constexpr int kStatusRow = 22;

// The screen's texts are written piece by piece, from constants: a run
// builds no string to paint them.
std::string_view Blanks(int n) {
  // Static, so that the view returned outlives the call. An `n` beyond the line's length gives the
  // whole line, not an error.
  static constexpr std::string_view kLine =
      "                                                                                ";
  return kLine.substr(0, static_cast<std::size_t>(n));
}

// A frame's top or bottom edge: `kBlanks` blanks, a corner, 63 lines and
// the other corner.
template <std::size_t kBlanks>
struct FrameEdge {
  // The corners stand at index `kBlanks` and 64 further on: 7 and 71 for kFrameTop, where
  // PaintBanner's side edges must fall too.
  constexpr FrameEdge(char left, char right) {
    for (std::size_t i = 0; i < kBlanks; ++i) bytes[i] = ' ';
    bytes[kBlanks] = left;
    for (std::size_t i = 1; i <= 63; ++i) bytes[kBlanks + i] = kHorizontal;
    bytes[kBlanks + 64] = right;
  }
  // The array holds no closing NUL, so the length goes with the pointer; the view is good only as
  // long as the edge itself.
  std::string_view text() const { return {bytes.data(), bytes.size()}; }
  std::array<char, kBlanks + 65> bytes{};
};
constexpr FrameEdge<7> kFrameTop(kTopLeft, kTopRight);
constexpr FrameEdge<1> kFrontBottom(kBottomLeft, kBottomRight);
constexpr FrameEdge<5> kBackBottom(kBottomLeft, kBottomRight);

void Paint(TextConsole& console, int colour, std::string_view text) {
  console.SetColour(colour);
  console.WriteText(text);
}

void PaintLine(TextConsole& console, int colour, std::string_view text) {
  console.SetColour(colour);
  console.WriteLine(text);
}

// `blanks` blanks, then `text`.
void Paint(TextConsole& console, int colour, int blanks, std::string_view text) {
  Paint(console, colour, Blanks(blanks));
  console.WriteText(text);
}

void PaintLine(TextConsole& console, int colour, int blanks, std::string_view text) {
  Paint(console, colour, Blanks(blanks));
  console.WriteLine(text);
}

// Between the front frame's two sides each row must fill 63 columns, as the edges do: 26 blanks,
// 13 characters and 24 blanks in the title row, 17 + 31 + 15 and 10 + 47 + 6 in the next two. A
// changed text needs its blanks changed with it.
void PaintBanner(TextConsole& console) {
  // The closing 0 is needed: these arrays become string views through a char pointer, which finds
  // the length by the NUL.
  constexpr char kLeftEdge[] = {' ', ' ', ' ', ' ', ' ', kVertical, 0};
  constexpr char kFrontEdge[] = {' ', kVertical, 0};
  constexpr char kBackCorner[] = {' ', ' ', ' ', ' ', ' ', kTopLeft, kHorizontal, 0};
  constexpr char kVerticalText[] = {kVertical, 0};
  console.WriteLine("");
  console.WriteLine("");
  PaintLine(console, kLightRed, kFrameTop.text());
  Paint(console, kRed, kBackCorner);
  Paint(console, kLightRed, kVerticalText);
  Paint(console, kBrightWhite, 26, "PAXLOR  v1.0\xE1");
  PaintLine(console, kLightRed, 24, kVerticalText);
  Paint(console, kRed, kLeftEdge);
  Paint(console, kLightRed, kFrontEdge);
  Paint(console, kBrightWhite, 17, "Written By: Vornakel Consulting");
  PaintLine(console, kLightRed, 15, kVerticalText);
  Paint(console, kRed, kLeftEdge);
  Paint(console, kLightRed, kFrontEdge);
  Paint(console, kBrightWhite, 10, "Now writing necessary files, Please stand by...");
  PaintLine(console, kLightRed, 6, kVerticalText);
  Paint(console, kRed, kLeftEdge);
  PaintLine(console, kLightRed, kFrontBottom.text());
  PaintLine(console, kRed, kBackBottom.text());
}

// "at" is written without a blank after it, so `time_phrase` has to bring its own; `date_phrase`
// needs none.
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

// The label takes whatever colour the console has at the time; only `status` and the blanks after
// it get `colour`.
void PaintStatus(TextConsole& console, int colour, std::string_view status, int trailing_blanks = 0) {
  console.MoveCursor(kStatusRow, 5);
  console.WriteText("\xFE Status:");
  Paint(console, colour, status);
  console.WriteLine(Blanks(trailing_blanks));
}

}  // namespace

void PaintRunScreen(TextConsole& console, const CallerSummary& caller, std::string_view time_phrase,
                    std::string_view date_phrase, std::string_view reading_name) {
  PaintBanner(console);
  PaintCallerSummary(console, caller, time_phrase, date_phrase);
  // Painted before the file list, though it stands below it, so that the cursor ends up under
  // "Reading", where PaintWritingPlace goes on.
  PaintStatus(console, kLightRedBlinking, " Working");
  // The file list always starts on row 15, however far the summary reached.
  console.MoveCursor(14, 1);
  console.SetColour(kBrightWhite);
  console.WriteLine("");
  console.TabToColumn(5);
  console.WriteLine("\xFE File Information:");
  console.WriteLine("");
  console.TabToColumn(10);
  console.WriteText("\xFE Reading ");
  console.WriteLine(reading_name);
}

// Index 0 skips a row, from 18 to 19, and the later places rely on where the one before left the
// cursor. So the calls must come in order from 0, with the same `count`.
void PaintWritingPlace(TextConsole& console, std::size_t index, std::size_t count,
                       std::string_view screen_name) {
  constexpr std::size_t kPlaces = 9;
  constexpr std::size_t kPerRow = 3;
  constexpr std::int16_t kColumns[kPerRow] = {10, 33, 56};
  if (index >= kPlaces) return;  // counted in the last place
  if (index == 0) console.WriteLine("");
  // The ninth place counts itself among the rest: of 12 files, index 8 shows "And 4 More" for
  // indexes 8 to 11. With exactly 9 files it names its file as usual.
  const bool more = index == kPlaces - 1 && count > kPlaces;
  console.TabToColumn(kColumns[index % kPerRow]);
  console.WriteText(more ? "\xFE And " + std::to_string(count - index) : std::string("\xFE Writing "));
  const std::string_view last = more ? std::string_view(" More") : screen_name;
  // A row's last place ends its row, so that the stream gets no cursor
  // moves.
  if (index % kPerRow == kPerRow - 1 || index + 1 == count || more)
    console.WriteLine(last);
  else
    console.WriteText(last);
}

void PaintFinalStatus(TextConsole& console) {
  // The 6 characters of " Done!" and 19 blanks cover the 8 of " Working" left on the row.
  PaintStatus(console, kLightGreenBlinking, " Done!", 19);
  console.SetColour(kLightGrey);
}

void PaintUsage(TextConsole& console) {
  console.ClearScreen();
  console.WriteLine(kUsageLine);
  console.WriteLine(kUsageErrorLine);
}

void PaintErrorScreen(TextConsole& console, int number) {
  console.ClearScreen();
  Paint(console, kBrightWhite, kErrorScreenStart);
  console.SetColour(kLightRedBlinking);
  // The number must fit in 16 bits. Neither text around it has a blank at the join, so any spacing
  // comes from WriteNumber.
  console.WriteNumber(static_cast<std::int16_t>(number));
  PaintLine(console, kBrightWhite, kErrorScreenEnd);
  console.SetColour(kLightGrey);
}

}  // namespace paxlor
