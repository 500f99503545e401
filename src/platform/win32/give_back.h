// Between the console's screen and keyboard and the control handler: what
// a Ctrl-Break, a close, a logoff or a shutdown gives back before the run
// ends.
#pragma once

namespace paxlor {

// `give_back` restores the console's cursor or modes; it runs on the
// handler's thread.  Up to two may be set, the screen's and the keyboard's.
void AddConsoleGiveBack(void (*give_back)());

}  // namespace paxlor
