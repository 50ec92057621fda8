// The demo card that ships with the program: in the build tree beside the
// program's folder, or installed in DATADIR/pointchip/card, found from the
// program's own place through the install's folders as configured. A place
// counts only when it holds a card (CHIP8/ or SCHIP/): a folder that merely
// has the name, such as the card tool's build folder beside the program,
// is not the card.
#ifndef POINTCHIP_LINUX_DEMO_CARD_H
#define POINTCHIP_LINUX_DEMO_CARD_H

#include <string>
#include <vector>

// Whether the folder holds a card: a CHIP8/ or SCHIP/ folder in it.
bool holdsCard(const std::string& path);
// The first of `places` that holds a card, or "" when none does.
std::string firstCard(const std::vector<std::string>& places);
// The places the demo card is looked for, in order, from the folder of the
// program running.
std::vector<std::string> demoCardPlaces(const std::string& programFolder);
// The demo card of the program running; false with a message naming the
// places looked at when none of them holds a card.
bool findDemoCard(std::string& card, std::string& error);

#endif
