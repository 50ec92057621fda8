// The demo card that ships with the program: in the build tree beside the
// program's folder, or installed in DATADIR/pointchip/card, found from the
// program's own place through the install's folders as configured.
#ifndef POINTCHIP_HOST_DEMO_CARD_H
#define POINTCHIP_HOST_DEMO_CARD_H

#include <string>

// The demo card's folder; where none is found, the first place looked at.
std::string defaultCard();

#endif
