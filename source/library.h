// The game library: the names listed from /CHIP8 and /SCHIP and the
// current selection.
#ifndef POINTCHIP_LIBRARY_H
#define POINTCHIP_LIBRARY_H

#include "types.h"

#define MAX_GAMES 40
#define NAME_SIZE 30  // 29 characters and the terminating zero

extern char gameList[MAX_GAMES][NAME_SIZE];
extern int gameCount;
extern char sGameList[MAX_GAMES][NAME_SIZE];
extern int sGameCount;
extern int gameNum;  // -1: no game selected
extern wbool sGame;  // gameNum indexes sGameList

// Lists the entries of one folder into one list.
void scanFolder(const char* path, char list[MAX_GAMES][NAME_SIZE], int* count);
// Move the selection one step back or forward on the ring of both lists.
void prevGame();
void nextGame();

#endif
