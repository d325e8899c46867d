#pragma once

#include <cstdint>

#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Strings/EngineString.h"

// Linux stand-ins for the device folders the platform layer reports.
//
// Bundle (the application's contents folder, the one that holds "Data"):
//   SetBundlePath(path) when called, else the environment variable
//   "ORVEX_BUNDLE_PATH", else the folder of the running executable.
// Caches:    $XDG_CACHE_HOME/orvex3d, or ~/.cache/orvex3d.
// Documents: $XDG_DATA_HOME/orvex3d/Documents, or ~/.local/share/orvex3d/Documents.
// Settings:  $XDG_DATA_HOME/orvex3d/UserDefaults (same fallback).
//
// The folders are worked out on every call (no caching), so a change of the
// environment, as tests make it, takes effect at once. An empty result means
// the folder is unknown (no XDG variable and no home folder). The folders are
// not created here.

void SetBundlePath(const char* path);
EngineString GetBundlePath();
EngineString GetUserCachesFolder();
EngineString GetDocumentsFolderPath();
EngineString GetUserDefaultsFilePath();

// Marks a file or folder as excluded from device backups (a "user." extended
// attribute). On a file system without extended attributes the call changes
// nothing and answers true; clearing a flag that was never set answers false.
// A path longer than kMaxPathNameLength is refused with an error.
bool SetNoBackupFlag(const char* path, bool on);
// The file system's platform flags as far as backups go: bits 0 and 3 both
// stand for exclusion. When the mask holds either, the exclusion is set (the
// flags hold either) or cleared, answering SetNoBackupFlag's result; a mask
// without them changes nothing and answers true.
bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t flags);
