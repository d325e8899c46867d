/*
 * Checks that the bundle file system is mounted while it holds at least one reader, that paths
 * under its prefix then reach the bundles' nodes, and how it makes paths absolute. The handler is
 * shared, so the first test removes its readers again and leaves it unmounted. The test releases
 * its readers itself, after taking them out of the handler.
 */
#include <gtest/gtest.h>

#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/AssetBundles/AssetBundleFileSystem.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/tests/FilesTestFixture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Testing/ArchiveFixtureWriter.h"

namespace
{
class AssetBundleFileSystemTest : public FilesTest
{
protected:
    // Writes a bundle with a single node and opens it; the caller must release the reader.
    ArchiveStorageReader* OpenBundle(const char* fileName, const char* node, const std::string& content)
    {
        ArchiveFixtureBlock block;
        block.data = content;
        ArchiveFixtureNode fixtureNode;
        fixtureNode.path = node;
        fixtureNode.size = static_cast<int64_t>(content.size());
        fixtureNode.flags = kArchiveNodeSerializedFile;
        const std::string path = PathOf(fileName);
        EXPECT_TRUE(WriteArchiveFixtureFile(path, WriteArchiveFixtureFS({block}, {fixtureNode})));
        ArchiveStorageReader* reader = ORVEX_NEW(ArchiveStorageReader, kMemFile)();
        EXPECT_EQ(0, reader->Open(path.c_str()));
        // The prefix places node CAB-1 at CAB-1/CAB-1, hence the doubled names in the paths below.
        reader->SetNodePrefix((std::string(node) + "/").c_str());
        return reader;
    }
};
} // namespace

TEST_F(AssetBundleFileSystemTest, MountsWhileBundlesAreRegisteredAndServesTheirNodes)
{
    AssetBundleFileSystem* handler = GetAssetBundleFileSystem();
    // With no reader added, a lookup of the prefix does not lead to this handler.
    EXPECT_NE(handler, GetFileSystem()->FindHandler("archive:/CAB-1/CAB-1"));
    EXPECT_FALSE(handler->IsMountedInRoot());

    ArchiveStorageReader* first = OpenBundle("one.bundle", "CAB-1", "first");
    ArchiveStorageReader* second = OpenBundle("two.bundle", "CAB-2", "second!");
    EXPECT_TRUE(handler->AddReader(first));
    EXPECT_TRUE(handler->AddReader(second));
    EXPECT_TRUE(handler->IsMountedInRoot());
    EXPECT_EQ(handler, GetFileSystem()->FindHandler("archive:/CAB-1/CAB-1"));
    ArchiveFileSystem* inner = handler->GetInnerHandler();

    FileSystemEntry entry("archive:/CAB-2/CAB-2");
    // The 7 characters of the second bundle's content, as against 5 in the first.
    EXPECT_EQ(7u, entry.Size());

    handler->RemoveReader(first);
    // One reader is left, so the mount has to stay.
    EXPECT_TRUE(handler->IsMountedInRoot());
    handler->RemoveReader(second);
    EXPECT_FALSE(handler->IsMountedInRoot());
    // The inner handler object outlives the unmount.
    EXPECT_EQ(inner, handler->GetInnerHandler());
    first->Release(kMemFile);
    second->Release(kMemFile);
}

TEST_F(AssetBundleFileSystemTest, AbsolutePathsGetThePrefixOnce)
{
    AssetBundleFileSystem* handler = GetAssetBundleFileSystem();
    EXPECT_EQ(EngineString("archive:/level0"), handler->ToAbsolute("level0"));
    // A path that already has the prefix comes back unchanged.
    EXPECT_EQ(EngineString("archive:/CAB-1/x"), handler->ToAbsolute("archive:/CAB-1/x"));
    EXPECT_TRUE(handler->IsAbsolute("archive:/x"));
    // The prefix is not complete without the slash after the colon.
    EXPECT_FALSE(handler->IsPathHandled("archive:x"));
    EXPECT_STREQ("ArchiveRedirect", handler->Name());
}
