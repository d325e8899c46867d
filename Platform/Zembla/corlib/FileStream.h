#pragma once

// System.IO.FileStream over a file descriptor, System.IO.Directory's
// CreateDirectory and System.IO.File's WriteAllBytes and Exists. Open failures raise FileNotFoundException
// for a missing file and IOException otherwise, with the path and the system's reason. A stream that is
// dropped without Close closes its descriptor when finalized.

#include "Platform/Zembla/corlib/Stream.h"
#include "Platform/Zembla/corlib/String.h"

namespace zembla
{
enum class FileMode : int32_t
{
    CreateNew = 1,
    Create = 2,
    Open = 3,
    OpenOrCreate = 4,
    Truncate = 5,
    Append = 6,
};
ZEMBLA_ENUM(FileMode);

enum class FileAccess : int32_t
{
    Read = 1,
    Write = 2,
    ReadWrite = 3,
};
ZEMBLA_ENUM(FileAccess);

class FileStream final : public Stream
{
    ZEMBLA_CLASS(FileStream, Stream)
public:
    // A null path raises ArgumentNullException, an empty one ArgumentException.
    void Ctor(Ref<String> path, FileMode mode, FileAccess access);
    // Reading for Open, writing for every other mode.
    void Ctor(Ref<String> path, FileMode mode);

    bool get_CanRead() override { return _open && _access != FileAccess::Write; }
    bool get_CanWrite() override { return _open && _access != FileAccess::Read; }
    bool get_CanSeek() override { return _open; }
    int64_t get_Length() override;
    int64_t get_Position() override;
    void set_Position(int64_t position) override;
    int32_t ReadBytes(uint8_t* destination, int32_t count) override;
    void WriteBytes(const uint8_t* source, int32_t count) override;
    void Close() override;
    void Finalize();
    Ref<String> get_Name() { return _name; }

    Ref<String> _name;
    int32_t _handle;
    FileAccess _access;
    bool _open; // all-zero (never opened) must not look like descriptor 0

private:
    void CheckOpen();
};

class Directory final : public Object
{
    ZEMBLA_CLASS(Directory, Object)
public:
    // Creates the folder and any missing parents; an existing folder is fine.
    // A failure raises IOException naming the path.
    static void CreateDirectory(Ref<String> path);
    static bool Exists(Ref<String> path);
};

class File final : public Object
{
    ZEMBLA_CLASS(File, Object)
public:
    // Creates or replaces the file with the bytes. The path is the file's own
    // name, never interpreted further. A null path or array raises
    // ArgumentNullException, an empty path ArgumentException, a file that
    // cannot be opened or written IOException with the path and the reason.
    static void WriteAllBytes(Ref<String> path, Ref<Array<uint8_t>> bytes);
    // True for an existing regular file; false for a folder, a missing file,
    // a null or empty path.
    static bool Exists(Ref<String> path);
};
} // namespace zembla
