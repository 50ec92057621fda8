/*
 * Fills two fixed lists with file names and moves one selection round both. sGame picks the list
 * and gameNum the entry in it; a step past an end crosses to the other list, or wraps within the
 * same one when the other is empty. Scanning comes first, as the steps go by the counts.
 */
#include "library.h"

#include <string.h>
#include <sys/dir.h>

char gameList[MAX_GAMES][NAME_SIZE];
int gameCount = 0;
char sGameList[MAX_GAMES][NAME_SIZE];
int sGameCount = 0;
int gameNum = -1;
wbool sGame = 0;

void scanFolder(const char* path, char list[MAX_GAMES][NAME_SIZE], int* count) {
    DIR_ITER* dir = diropen(path);
    if (!dir) return;

    // dirnext writes at most NAME_MAX characters and the zero.
    char filename[NAME_MAX + 1];
    struct stat st;
    while (dirnext(dir, filename, &st) == 0) {
        if (strcmp(filename, ".") == 0 || strcmp(filename, "..") == 0) continue;
        // A name that does not fit a slot would name no file: skip it.
        if (strlen(filename) > NAME_SIZE - 1) continue;
        // A full list keeps its first 40 names; the remaining entries are read and passed over.
        if (*count >= MAX_GAMES) continue;
        strcpy(list[*count], filename);
        *count += 1;
    }
    dirclose(dir);
}

void prevGame() {
    if (!sGame) {
        if (gameNum > 0) {
            gameNum -= 1;
        } else if (sGameCount > 0) {
            sGame = 1;
            gameNum = sGameCount - 1;
        } else {
            // With both lists empty this gives -1, no game selected.
            gameNum = gameCount - 1;
        }
    } else {
        if (gameNum > 0) {
            gameNum -= 1;
        } else if (gameCount > 0) {
            sGame = 0;
            gameNum = gameCount - 1;
        } else {
            gameNum = sGameCount - 1;
        }
    }
}

void nextGame() {
    if (!sGame) {
        if (gameNum < gameCount - 1) {
            gameNum += 1;
        } else if (sGameCount > 0) {
            // Also reached from -1 when gameList is empty, as -1 < -1 is false.
            sGame = 1;
            gameNum = 0;
        } else if (gameCount > 0) {
            gameNum = 0;
        } else {
            gameNum = -1;
        }
    } else {
        if (gameNum < sGameCount - 1) {
            gameNum += 1;
        } else if (gameCount > 0) {
            sGame = 0;
            gameNum = 0;
        } else {
            gameNum = 0;
        }
    }
}
