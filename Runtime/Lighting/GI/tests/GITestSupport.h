/*
 * Gives the GI tests their files: a memory file system that logs the range of each read and write
 * it is asked for, and a fixture that owns a scratch folder, the process's file system if it had
 * to make one, and the handlers mounted on it. SetUp has to run before Mount, PutFile or
 * WriteGIFile, and TearDown undoes the steps in reverse.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/MemoryFileSystem.h"
#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Testing/GIDataFileWriter.h"

// Memory files under a prefix whose reads and writes are counted.
class CountingMemoryFileSystem : public MemoryFileSystem
{
public:
    explicit CountingMemoryFileSystem(const char* prefix) : MemoryFileSystem(prefix) {}

    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, void* buffer,
                uint64_t* countRead) override
    {
        // Logged before the call is passed on, with the count asked for, so a short or failed read
        // still leaves an entry.
        reads.push_back({offset, count});
        return MemoryFileSystem::ReadAt(entry, offset, count, buffer, countRead);
    }
    bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, const void* buffer,
                 uint64_t* countWritten) override
    {
        writes.push_back({offset, count});
        return MemoryFileSystem::WriteAt(entry, offset, count, buffer, countWritten);
    }

    struct Access
    {
        uint64_t offset;
        uint64_t count;
    };
    std::vector<Access> reads;
    std::vector<Access> writes;
};

// A temporary folder on disk and the process's file system (made when the
// test runtime has none), torn down after each test.
class GIFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvex-gi-XXXXXX";
        // mkdtemp writes the real name over the X's, so the pattern must be a writable array.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        // Remembered so that TearDown destroys the file system only when this fixture made it.
        m_OwnFileSystem = GetFileSystem() == nullptr;
        if (m_OwnFileSystem)
            CreateFileSystem();
    }
    void TearDown() override
    {
        // Handlers are unmounted before they are deleted, and all of it happens while the file
        // system still exists.
        for (MemoryFileSystem* handler : m_Mounted)
        {
            GetFileSystem()->Unmount(handler);
            delete handler;
        }
        m_Mounted.clear();
        if (m_OwnFileSystem)
            DestroyFileSystem();
        std::system(("rm -rf '" + m_Folder + "'").c_str());
    }

    // The fixture keeps ownership of the handler: callers must not delete it, and the pointer ends
    // with TearDown.
    template <class Handler> Handler* Mount(const char* prefix)
    {
        Handler* handler = new Handler(prefix);
        GetFileSystem()->Mount(handler);
        m_Mounted.push_back(handler);
        return handler;
    }

    // Creates a file through the engine's file system (any handler).
    static void PutFile(const std::string& path, const gitest::Bytes& bytes)
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(path.c_str(), kFileOpenWrite));
        uint64_t written = 0;
        // An empty file skips the write; `written` stays 0 and still matches the size.
        ASSERT_TRUE(bytes.empty() || file.Write(bytes.size(), bytes.data(), &written));
        ASSERT_EQ(written, bytes.size());
        file.Close();
    }

    void WriteGIFile(const uint8_t (&hash)[16], const std::string& extension, const gitest::Bytes& bytes)
    {
        ASSERT_TRUE(gitest::WriteFile(m_Folder, gitest::FileName(hash, extension), bytes));
    }

    std::string m_Folder;
    bool m_OwnFileSystem = false;
    std::vector<MemoryFileSystem*> m_Mounted;
};

inline Hash128 ToHash(const uint8_t (&bytes)[16])
{
    Hash128 hash;
    std::memcpy(hash.u64, bytes, 16);
    return hash;
}
