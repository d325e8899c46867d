#include "Runtime/Files/FileSystem/FileUtilities.h"

#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

EngineString ToAbsolutePath(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->ToAbsolutePath(path) : EngineString(path);
}

bool IsAbsoluteFilePath(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->IsAbsolutePath(path);
}

bool FileExists(const char* path)
{
    FileSystemEntry entry(ToAbsolutePath(path).c_str());
    return entry.Exists() && !entry.IsDirectory();
}

bool DirectoryExists(const char* path)
{
    FileSystemEntry entry(ToAbsolutePath(path).c_str());
    return entry.IsDirectory() && entry.Exists();
}

uint64_t GetFileSize(const char* path)
{
    FileSystemEntry entry(path);
    return entry.Size();
}

bool ReadFromFile(const char* path, void* buffer, uint64_t offset, uint64_t count)
{
    FileAccessor accessor;
    if (!accessor.Open(path, kFileOpenRead))
        return false;
    uint64_t countRead = 0;
    bool result = accessor.ReadAt(offset, count, buffer, &countRead);
    accessor.Close();
    return result;
}

bool ReadTextFile(EngineString& text, const char* path)
{
    FileSystemEntry entry(path);
    uint64_t size = entry.Size();
    FileAccessor accessor;
    if (!accessor.Open(entry, kFileOpenRead))
        return false;
    text.clear();
    text.resize(static_cast<size_t>(size));
    uint64_t countRead = 0;
    bool ok = true;
    if (size != 0)
        ok = accessor.Read(size, &text[0], &countRead);
    accessor.Close();
    if (!ok || countRead != size)
    {
        text.clear();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* data, uint64_t count, const char* path)
{
    FileAccessor accessor;
    if (!accessor.Open(path, kFileOpenWrite))
        return false;
    uint64_t countWritten = 0;
    bool result = accessor.Write(count, data, &countWritten);
    // Data still buffered is only on disk once the close succeeded.
    bool closed = accessor.Close();
    return result && closed;
}

bool CreateDirectory(const char* path)
{
    EngineString absolute = ToAbsolutePath(path);
    FileSystemEntry entry(absolute.c_str());
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateAsDirectory())
        return true;
    FileSystem* fileSystem = GetFileSystem();
    EngineString errorText = fileSystem != nullptr ? fileSystem->GetLastErrorText() : EngineString();
    PrintConsole("CreateDirectory '%s' failed: %s\n", absolute.c_str(), errorText.c_str());
    return false;
}

bool DeleteFileOrDirectory(const char* path)
{
    return DeletePath(path, true);
}

bool ListDirectory(const char* path, std::set<EngineString>& paths)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return true;
    dynamic_array<FileEntryInfo> items(kMemDynamicArray);
    fileSystem->Enumerate(path, items, false, 0);
    for (size_t i = 0; i < items.size(); ++i)
        paths.insert(EngineString(items[i].m_Path));
    return true;
}

bool SetFilePlatformFlags(const char* path, uint32_t mask, uint32_t values)
{
    FileSystemEntry entry(path);
    return entry.SetPlatformFlags(mask, values);
}

bool IsFileLocked(const char* path)
{
    FileSystemEntry entry(path);
    return entry.IsLocked();
}

void SetCurrentDirectory(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem != nullptr)
        fileSystem->SetCurrentDirectory(path);
}
