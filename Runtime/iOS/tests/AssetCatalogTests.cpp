/*
 * Checks the catalog file handler against real files in a temporary folder. The fixture builds the
 * folder and points the platform's data asset lookup at it before each test, then resets the
 * lookup and deletes the folder. Each test passes an entry through InitEntry before using it. The
 * first test follows one open entry through reads, seeks and closing, where each step relies on
 * the position the previous one left; the second checks which names and open modes are accepted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/iOS/Foundation/DataAsset.h"
#include "Runtime/Files/FileSystem/FileSystemEntry.h"
#include "Runtime/iOS/Files/AssetCatalogFileSystemHandler.h"

namespace
{
namespace fs = std::filesystem;

// A catalog folder with "stars.bytes" (10 bytes) and "sky/a.bytes", and a
// secret file beside the folder.
class AssetCatalogTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/orvex-assets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        fs::create_directories(m_Root / "catalog" / "sky");
        Write(m_Root / "catalog" / "stars.bytes", "0123456789");
        Write(m_Root / "catalog" / "sky" / "a.bytes", "abc");
        Write(m_Root / "secret", "do not read");
        ios::SetDataAssetFolder((m_Root / "catalog").c_str());
    }
    void TearDown() override
    {
        ios::SetDataAssetFolder("");
        fs::remove_all(m_Root);
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test reads it.
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path m_Root;
    AssetCatalogFileSystemHandler m_Handler{"res:"};
};

TEST_F(AssetCatalogTests, ReadsSeeksAndRefusesWhatIsNotThere)
{
    FileSystemEntry entry("res:stars.bytes");
    m_Handler.InitEntry(entry);
    EXPECT_TRUE(m_Handler.Exists(entry));
    EXPECT_EQ(m_Handler.Size(entry), 10u);
    ASSERT_TRUE(m_Handler.Open(entry, 0, 0));

    char buffer[16] = {};
    // Starts at a value no read here returns, so the check proves that Read stored the count.
    uint64_t count = 99;
    EXPECT_TRUE(m_Handler.Read(entry, 4, buffer, &count));
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");

    // From the end with offset 0: at the end, and a read copies nothing.
    EXPECT_TRUE(m_Handler.Seek(entry, 0, 3));
    EXPECT_EQ(m_Handler.Position(entry), 10u);
    EXPECT_TRUE(m_Handler.Read(entry, 4, buffer, &count));
    EXPECT_EQ(count, 0u);

    // Origin 1 counts from the start and origin 2 from the current position: from 2, an offset of
    // -3 would land at -1. Both refused seeks leave the position at 2.
    EXPECT_TRUE(m_Handler.Seek(entry, 2, 1));
    EXPECT_FALSE(m_Handler.Seek(entry, 11, 1)) << "length + 1";
    EXPECT_FALSE(m_Handler.Seek(entry, -3, 2)) << "before the start";
    EXPECT_EQ(m_Handler.Position(entry), 2u);

    // Past the end: nothing copied, the position moves to the offset.
    EXPECT_TRUE(m_Handler.ReadAt(entry, 15, 4, buffer, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(m_Handler.Position(entry), 15u);
    // Only two of the four bytes asked for exist from offset 8 in a 10-byte file; the read still
    // succeeds and reports 2.
    EXPECT_TRUE(m_Handler.ReadAt(entry, 8, 4, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "89");

    EXPECT_FALSE(m_Handler.Write(entry, 1, "x", &count));
    EXPECT_TRUE(m_Handler.Close(entry));
    // A second close is refused, and a closed entry reports position 0.
    EXPECT_FALSE(m_Handler.Close(entry));
    EXPECT_EQ(m_Handler.Position(entry), 0u);
}

TEST_F(AssetCatalogTests, NamesOutsideTheCatalogAndWritesAreRefused)
{
    // A leading slash after the prefix is accepted. Both paths with ".." name files that exist,
    // one of them inside the catalog, so their refusal comes from the path and not from a missing
    // file.
    const struct
    {
        const char* path;
        bool found;
    } cases[] = {
        {"res:sky/a.bytes", true},         {"res:/sky/a.bytes", true}, {"res:../secret", false},
        {"res:sky/../stars.bytes", false}, {"res:missing", false},
    };
    for (const auto& test : cases)
    {
        FileSystemEntry entry(test.path);
        m_Handler.InitEntry(entry);
        EXPECT_EQ(m_Handler.Exists(entry), test.found) << test.path;
        EXPECT_EQ(m_Handler.Open(entry, 0, 0), test.found) << test.path;
        if (test.found)
            m_Handler.Close(entry);
        else
            EXPECT_EQ(m_Handler.Size(entry), 0u) << test.path;
    }
    FileSystemEntry entry("res:stars.bytes");
    m_Handler.InitEntry(entry);
    // The file exists and opens with mode 0 in the other test, so the mode alone causes the
    // refusal.
    EXPECT_FALSE(m_Handler.Open(entry, 1, 0)) << "write mode";
    EXPECT_TRUE(m_Handler.IsPathHandled("res:x"));
    // The prefix counts only at the very start of the path.
    EXPECT_FALSE(m_Handler.IsPathHandled("/res:x"));
}
} // namespace
