#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

// A file a program saves again and again must survive the program being
// killed at any moment: after a SIGKILL it reads back as the last save that
// finished or the one that was under way, never torn, empty or older.
//
//   KillDuringSaves(20, [](const std::string& folder, long number) { ...save document `number`... },
//                   [](const std::string& folder) { return ...the number the file holds whole,
//                                                   kSavedFileTorn or kSavedFileMissing...; });
//
// Each round runs a child (gtest re-executes the program for it) that saves numbered documents into one
// folder, noting each number once its save returned, while a thread of its own kills the child with SIGKILL
// at a moment drawn from a fixed seed among the saves after the first. After each round the parent reads the
// file back; the next round's child saves over what the kill left. The folder reaches the child through the
// environment.
constexpr long kSavedFileTorn = -1;
constexpr long kSavedFileMissing = -2;

namespace kill_during_saves
{
inline const char* const kFolderVariable = "ORVEX_KILL_DURING_SAVES_FOLDER";

inline std::string LogPath(const std::string& folder)
{
    return folder + "/finished-saves.log";
}

// The last number the log notes as finished, -1 when none.
inline long LastFinished(const std::string& folder)
{
    std::ifstream log(LogPath(folder));
    long number = -1;
    for (long read = 0; log >> read;)
        number = read;
    return number;
}

inline void NoteFinished(const std::string& folder, long number)
{
    const int fd = ::open(LogPath(folder).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    const std::string line = std::to_string(number) + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (!written)
        std::abort();
}

// Saves until killed. The kill comes `fraction` of three save times after the
// first save finished: the rounds land at drawn moments among the saves that
// follow, however fast the build runs them.
template <typename Save>
[[noreturn]] void SaveUntilKilled(const std::string& folder, long first, double fraction, Save& save)
{
    static std::atomic<long long> s_FirstSaveMicroseconds{-1};
    std::thread(
        [fraction]
        {
            while (s_FirstSaveMicroseconds.load() < 0)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            std::this_thread::sleep_for(std::chrono::microseconds(
                static_cast<long long>(fraction * 3.0 * double(s_FirstSaveMicroseconds.load()))));
            ::kill(::getpid(), SIGKILL);
        })
        .detach();
    for (long number = first;; ++number)
    {
        const auto started = std::chrono::steady_clock::now();
        save(folder, number);
        NoteFinished(folder, number);
        if (number == first)
            s_FirstSaveMicroseconds.store(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - started)
                                              .count() +
                                          1);
    }
}
} // namespace kill_during_saves

template <typename Save, typename ReadBack> void KillDuringSaves(int rounds, Save save, ReadBack readBack)
{
    using namespace kill_during_saves;
    std::string folder;
    bool ownsFolder = false;
    if (const char* given = std::getenv(kFolderVariable))
        folder = given;
    else
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kill-during-saves-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ownsFolder = true;
        ::setenv(kFolderVariable, folder.c_str(), 1);
    }
    // The child is a fresh run of the program, not a fork of this one: a fork
    // keeps only this thread, and the collector of the script runtime waits
    // for the others.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::mt19937 random(20261228u);
    std::uniform_real_distribution<double> fractions(0.0, 1.0);
    for (int round = 0; round < rounds; ++round)
    {
        const long before = LastFinished(folder);
        // The number under way at the last kill may have landed: the next round starts past it.
        const long first = before + 2;
        const double fraction = fractions(random);
        EXPECT_EXIT(SaveUntilKilled(folder, first, fraction, save), ::testing::KilledBySignal(SIGKILL), "");
        const long after = LastFinished(folder);
        std::set<long> allowed;
        if (after >= first)
            allowed = {after, after + 1};
        else
            allowed = {before, before + 1, first};
        if (before < 0 && after < 0)
            allowed.insert(kSavedFileMissing);
        const long found = readBack(folder);
        EXPECT_TRUE(allowed.count(found) == 1)
            << "round " << round << " (killed " << fraction * 3.0
            << " save times after the first): the file holds "
            << (found == kSavedFileTorn      ? std::string("a torn save")
                : found == kSavedFileMissing ? std::string("nothing")
                                             : "save " + std::to_string(found))
            << ", the last finished save is " << after;
    }
    GTEST_FLAG_SET(death_test_style, style);
    // The children saved: the rounds tested kills among saves, not before the first.
    EXPECT_GT(LastFinished(folder), rounds);
    if (ownsFolder)
    {
        ::unsetenv(kFolderVariable);
        std::filesystem::remove_all(folder);
    }
}
