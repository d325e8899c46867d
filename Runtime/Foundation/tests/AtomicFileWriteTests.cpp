// Whole-file saves: the temporary beside the file, the leftovers of killed
// saves, and failures that leave the file as it was.
#include "Runtime/Foundation/Platform/AtomicFileWrite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace
{
class AtomicFileWriteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "atomic-write-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }

    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    static void Put(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::set<std::string> Entries() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The number of a process that has ended.
    static long EndedProcess()
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        int status = 0;
        ::waitpid(child, &status, 0);
        return static_cast<long>(child);
    }

    std::string m_Folder;
};
} // namespace

TEST_F(AtomicFileWriteTest, ASaveReplacesTheFileWholeWithTheModeAskedForAndLeavesNoTemporary)
{
    const std::string path = Path("save.bin");
    Put(path, "an older and longer content");
    ASSERT_EQ(0, WriteFileAtomically(path.c_str(), "new", 3, 0600));
    EXPECT_EQ("new", Read(path));
    struct stat info = {};
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_EQ(0u, static_cast<unsigned>(info.st_mode) & 077u) << "private to the user";
    EXPECT_EQ(std::set<std::string>{"save.bin"}, Entries());
}

// A killed save leaves its temporary: the next save of the file removes
// those of processes that ended, and keeps those of running ones (they may
// be saving) and those of other files.
TEST_F(AtomicFileWriteTest, TheNextSaveRemovesTheTemporariesOfEndedProcesses)
{
    const std::string path = Path("save.bin");
    Put(path, "old");
    const std::string ended = AtomicWriteTemporaryPath(path.c_str(), EndedProcess());
    const std::string running = AtomicWriteTemporaryPath(path.c_str(), static_cast<long>(::getppid()));
    const std::string otherFile = AtomicWriteTemporaryPath(Path("other.bin").c_str(), EndedProcess());
    for (const std::string& leftover : {ended, running, otherFile})
        Put(leftover, "torn");
    Put(path + ".saving-", "not a temporary");
    Put(path + ".saving-12x", "not a temporary");
    ASSERT_EQ(0, WriteFileAtomically(path.c_str(), "new", 3));
    EXPECT_EQ("new", Read(path));
    const std::set<std::string> entries = Entries();
    EXPECT_EQ(0u, entries.count(std::filesystem::path(ended).filename().string()));
    for (const std::string& kept : {running, otherFile, path + ".saving-", path + ".saving-12x"})
        EXPECT_EQ(1u, entries.count(std::filesystem::path(kept).filename().string())) << kept;
}

TEST_F(AtomicFileWriteTest, AFailedSaveLeavesTheFileAsItWasAndNoTemporary)
{
    const struct
    {
        const char* name;
        bool folderInTheWay;
        AtomicWriteBeforeRename hook;
        int error;
    } cases[] = {
        {"a folder where the file goes", true, nullptr, EISDIR},
        {"stopped before the rename", false, [](const char*) { return false; }, kAtomicWriteCancelled},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Path("save.bin");
        std::filesystem::remove_all(path);
        if (c.folderInTheWay)
            std::filesystem::create_directory(path);
        else
            Put(path, "old");
        EXPECT_EQ(c.error, WriteFileAtomically(path.c_str(), "new", 3, 0666, c.hook));
        if (!c.folderInTheWay)
        {
            EXPECT_EQ("old", Read(path));
        }
        EXPECT_EQ(std::set<std::string>{"save.bin"}, Entries());
    }
    EXPECT_EQ(ENOENT, WriteFileAtomically(Path("no-folder/save.bin").c_str(), "new", 3));
}
