// The text screens: the main menu and the key-mapping screen. Each shows
// its frames until scrNum leaves its value.
#ifndef POINTCHIP_MENUS_H
#define POINTCHIP_MENUS_H

void mainMenu();
void keyMapMenu();

#endif
