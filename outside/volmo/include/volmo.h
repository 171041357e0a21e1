/* The disk-management library: which local disk recordings and downloads go
   to. Drive letters are those of the window layer (each maps to a folder
   below the storage root). Results are 0 on success. */
#pragma once

#ifdef __cplusplus
#define VOLMO_API extern "C" __attribute__((visibility("default")))
#else
#define VOLMO_API extern __attribute__((visibility("default")))
#endif

#define VOLMO_OK 0
#define VOLMO_ERR -1

/* Disk kinds. */
#define VOLMO_DISK_RECORD 1 /* local recordings */

/* Least free space (MB) for a disk to count as valid. */
#define VOLMO_MIN_FREE_MB 200

/* *disk receives a drive letter in its low 16 bits: `previous` when that
   letter is still valid, else the valid letter with the most free space, else
   'C'. Returns VOLMO_ERR only for a null `disk`. */
VOLMO_API int VOLMO_GetValidDisk(int kind, int previous, int* disk);
