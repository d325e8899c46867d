/*
 * Swaps XDG_DATA_HOME for a newly made folder under /tmp, then puts the former value back and
 * deletes the folder.
 */
#include "Testing/TemporaryUserDefaults.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Platform/PlatformUserDefaults.h"

TemporaryUserDefaults::TemporaryUserDefaults()
{
    char pattern[] = "/tmp/orvex-defaults-XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    // mkdtemp writes the generated name over the X's of pattern itself.
    m_Root = pattern;
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Kept beside the text because an unset variable and an empty one both give "" but are
    // restored differently.
    m_HadPrevious = previous != nullptr;
    m_Previous = previous != nullptr ? previous : "";
    PlatformReloadUserDefaults();
    setenv("XDG_DATA_HOME", m_Root.c_str(), 1);
}

TemporaryUserDefaults::~TemporaryUserDefaults()
{
    PlatformReloadUserDefaults();
    if (m_HadPrevious)
        setenv("XDG_DATA_HOME", m_Previous.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(m_Root, ignored);
}
