// SIGINT, SIGTERM and SIGHUP during a run: noted, so that the run stops at
// its next step with the card as it was or as it was to be, and nothing of
// its own left beside the folders; then it ends by the signal.
#ifndef POINTCHIP_CARD_STOP_H
#define POINTCHIP_CARD_STOP_H

namespace card {

// From now on the signals are noted instead of ending the program.
void noteStopSignals();
// The signal noted, or 0.
int stopSignal();
// "SIGTERM" and the like, for messages.
const char* stopSignalName();
// Ends the program as the signal noted would have.
[[noreturn]] void endByStopSignal();

}  // namespace card

#endif
