/*
 * Gives each test its own file system and an empty temporary folder, and removes both afterwards.
 * Its helpers use plain C streams, so a test can prepare and check files without going through the
 * code under test.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>

#include "Runtime/Files/FileSystem/FileSystem.h"

// A fresh file-system root and a temporary folder under /tmp for each test.
class FilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        // Has to be a writable array, because mkdtemp puts the final name in place of the six X
        // characters.
        char pattern[] = "/tmp/orvex-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }

    void TearDown() override
    {
        // Depth-first order empties a folder before removing it, and FTW_PHYS stops the walk from
        // following links, so link loops end and link targets stay untouched.
        nftw(m_Folder.c_str(), RemoveItem, 16, FTW_DEPTH | FTW_PHYS);
        ClearCurrentDirectory();
        DestroyFileSystem();
    }

    std::string PathOf(const char* name) const { return m_Folder + "/" + name; }

    void WriteFile(const char* name, const std::string& content) const
    {
        FILE* file = fopen(PathOf(name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(content.data(), 1, content.size(), file);
        fclose(file);
    }

    std::string ReadFile(const std::string& path) const
    {
        std::string content;
        FILE* file = fopen(path.c_str(), "rb");
        // The marker tells a missing file from an empty one, which gives an empty string.
        if (file == nullptr)
            return "<missing>";
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
            content.append(buffer, got);
        fclose(file);
        return content;
    }

    std::string m_Folder;

private:
    static int RemoveItem(const char* path, const struct stat*, int, struct FTW*)
    {
        remove(path);
        // Zero lets the walk go on even when an item could not be removed.
        return 0;
    }
};
