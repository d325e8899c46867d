#pragma once

// What the tests that run the player as a process share: a temporary folder
// for a run's user data and files, and a file read whole.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace player_run
{
namespace fs = std::filesystem;

inline std::string ReadWhole(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A fresh folder under the temporary directory, named `prefix` and a unique
// tail, removed with everything in it at the end of the scope.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const char* prefix = "orvex-player-")
    {
        std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_Path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_Path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};
} // namespace player_run
