// FAT file system: mounts the first volume found as the default device.
#ifndef POINTCHIP_FAT_H
#define POINTCHIP_FAT_H

#ifdef __cplusplus
extern "C" {
#endif

// True when a volume was mounted. Absolute paths then resolve on it.
int fatInitDefault(void);

#ifdef __cplusplus
}
#endif

#endif
