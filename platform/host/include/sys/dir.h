// Folder iteration on the mounted volume.
#ifndef POINTCHIP_SYS_DIR_H
#define POINTCHIP_SYS_DIR_H

#include <limits.h>
#include <sys/stat.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DIR_ITER DIR_ITER;

// A handle on the folder, or NULL when it cannot be opened.
DIR_ITER* diropen(const char* path);
// 0 and the next entry's name (at most NAME_MAX characters and the zero)
// with its status; nonzero when no entry is left.
int dirnext(DIR_ITER* dir, char* filename, struct stat* filestat);
int dirclose(DIR_ITER* dir);

#ifdef __cplusplus
}
#endif

#endif
