// One run at a time on a card: an advisory lock (flock) on the card's root
// folder or on its image file, held until the run ends. Runs of the tool on
// this machine keep to it; the console, another machine and programs that do
// not take it do not (a run checks before it replaces a folder that nothing
// changed in it meanwhile).
#ifndef POINTCHIP_CARD_LOCK_H
#define POINTCHIP_CARD_LOCK_H

#include <ostream>
#include <string>

#include "store.h"

namespace card {

// How long a run waits for another by default, in seconds.
extern const int LOCK_WAIT;

// Locks `fd` (the card `where`) as `hold` says, waiting at most `seconds`
// for a run that holds it, and saying on `err` that it waits. False with
// `error` when it is still held then, or a stop signal came meanwhile.
bool lockCard(int fd, Hold hold, int seconds, const std::string& where, std::ostream& err, std::string& error);

}  // namespace card

#endif
