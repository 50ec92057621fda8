// Folder iteration on the mounted volume, over the C library's opendir and
// readdir. DIR_ITER is the C library's own folder state record.
#ifndef POINTCHIP_WII_SYS_DIR_H
#define POINTCHIP_WII_SYS_DIR_H

#include <limits.h>
#include <sys/iosupport.h>
#include <sys/stat.h>

// A handle on the folder, or NULL when it cannot be opened.
DIR_ITER* diropen(const char* path);
// 0 and the next entry's name (at most NAME_MAX characters and the zero)
// with its status; nonzero when no entry is left.
int dirnext(DIR_ITER* dir, char* filename, struct stat* filestat);
int dirclose(DIR_ITER* dir);

#endif
