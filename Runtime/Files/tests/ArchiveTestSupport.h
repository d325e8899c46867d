/*
 * Gives the archive tests a fixture that writes archive bytes to the temporary folder, opens
 * readers on them and makes repeatable sample text, plus a deleter for keeping such readers in a
 * smart pointer.
 */
#pragma once

#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystem/tests/FilesTestFixture.h"
#include "Testing/ArchiveFixtureWriter.h"

#include <string>

// Archive fixtures written into the test's temporary folder, and readers over them.
class ArchiveTest : public FilesTest
{
protected:
    std::string WriteArchive(const char* name, const std::string& bytes)
    {
        std::string path = PathOf(name);
        EXPECT_TRUE(WriteArchiveFixtureFile(path, bytes));
        return path;
    }

    // Opens a reader; the caller releases it (or it leaks and the test fails under ASan).
    ArchiveStorageReader* OpenReader(const std::string& path, int expected = 0)
    {
        ArchiveStorageReader* reader = ORVEX_NEW(ArchiveStorageReader, kMemFile)();
        EXPECT_EQ(reader->Open(path.c_str()), expected) << path;
        // Returned even when Open gave an error, so there is a reader to release either way.
        return reader;
    }

    static std::string ReadAll(ArchiveStorageReader* reader, uint64_t offset, uint64_t size,
                               bool* ok = nullptr)
    {
        std::string out(size, '\0');
        uint64_t count = 0;
        bool result = reader->Read(offset, size, &out[0], &count);
        if (ok != nullptr)
            *ok = result;
        // Cut to the count read, so a short read shows up as a shorter string.
        out.resize(count);
        return out;
    }

    static std::string Sample(size_t size, int seed = 0)
    {
        std::string text;
        // Seed 3 begins with entry 3, then entry 10. The numbers repeat after 113 entries, which
        // keeps the text compressible.
        for (size_t i = 0; text.size() < size; ++i)
            text += "entry " + std::to_string((i * 7 + seed) % 113) + " payload/";
        text.resize(size);
        return text;
    }
};

struct ReaderRelease
{
    void operator()(ArchiveStorageReader* reader) const { reader->Release(kMemFile); }
};
