// diropen, dirnext and dirclose over opendir and readdir: the handle holds
// the open folder, and each entry comes with the status readdir gives it.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "include/sys/dir.h"

DIR_ITER* diropen(const char* path) {
    if (!path) return NULL;
    DIR* dir = opendir(path);
    if (!dir) return NULL;
    DIR_ITER* it = (DIR_ITER*)malloc(sizeof(DIR_ITER));
    if (!it) {
        closedir(dir);
        return NULL;
    }
    it->device = 0;
    it->dirStruct = dir;
    return it;
}

int dirnext(DIR_ITER* it, char* filename, struct stat* filestat) {
    if (!it) return -1;
    struct dirent* entry = readdir((DIR*)it->dirStruct);
    if (!entry) return -1;
    if (filename) snprintf(filename, NAME_MAX + 1, "%s", entry->d_name);
    if (filestat) *filestat = entry->d_stat;
    return 0;
}

int dirclose(DIR_ITER* it) {
    if (!it) return -1;
    closedir((DIR*)it->dirStruct);
    free(it);
    return 0;
}
