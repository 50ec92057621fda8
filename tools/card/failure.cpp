/*
 * Turns an errno value into one sentence for the user, starting from the system's own wording and
 * replacing or extending it where advice can be given.
 */
#include "failure.h"

#include <errno.h>
#include <string.h>

#include "quote.h"

namespace card {

std::string failed(const std::string& what, const std::string& path, int error) {
    std::string reason = strerror(error);
    switch (error) {
    case ENOSPC: reason = "the card is full; make room on it, then run this again"; break;
    case EROFS:
        reason = "the card is read-only (is the SD card's lock switch on, or is it mounted read-only?)";
        break;
    case EACCES:
    case EPERM:
        // Left out where `what` begins with "read", since write permission does not explain a
        // failed read.
        if (what.rfind("read", 0) != 0) reason += " (the card is not writable for this user)";
        break;
    case EDQUOT: reason = "over the disk quota; make room, then run this again"; break;
    default: break;
    }
    return "cannot " + what + " " + quotedName(path) + ": " + reason;
}

}  // namespace card
