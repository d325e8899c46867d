#pragma once

#include <cstdint>
#include <set>

#include "Runtime/Foundation/Strings/EngineString.h"

// Process-wide file utilities on paths, each over an entry built from the path.
EngineString ToAbsolutePath(const char* path);
bool IsAbsoluteFilePath(const char* path);
bool FileExists(const char* path);
bool DirectoryExists(const char* path);
uint64_t GetFileSize(const char* path);
bool ReadFromFile(const char* path, void* buffer, uint64_t offset, uint64_t count);
bool ReadTextFile(EngineString& text, const char* path);
bool WriteBytesToFile(const void* data, uint64_t count, const char* path);
bool CreateDirectory(const char* path);
bool DeleteFileOrDirectory(const char* path);
bool ListDirectory(const char* path, std::set<EngineString>& paths);
bool SetFilePlatformFlags(const char* path, uint32_t mask, uint32_t values);
bool IsFileLocked(const char* path);
void SetCurrentDirectory(const char* path);
