#pragma once

// Golden frames of the pixel tests on a GLES context: the key of the
// renderer and GL version, the frame as text, and the comparison with the
// file of that key ("ORVEX_WRITE_GOLDEN" set writes it instead).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"

// "<renderer's first word>_<version text>", characters other than letters,
// digits, '.' and '_' made '-'.
inline std::string GoldenKey()
{
    // The context is current where the device is held (a render thread may hold it).
    GfxDeviceOwnershipScope owner;
    std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer = renderer.substr(0, renderer.find(' '));
    std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const size_t es = version.find("ES ");
    version = es == std::string::npos ? version : version.substr(es);
    version = version.substr(0, version.find(' ', 3));
    std::string key = renderer + "_" + version;
    for (char& c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_')
            c = c == ' ' ? '_' : '-';
    return key;
}

// The square RGBA image as text: the size, then each row from the top as
// runs of "count:rrggbb".
inline std::string ImageText(const std::vector<uint8_t>& rgba, int size)
{
    std::ostringstream text;
    text << size << ' ' << size << '\n';
    for (int y = size - 1; y >= 0; --y)
    {
        int run = 0;
        uint32_t last = 0;
        for (int x = 0; x <= size; ++x)
        {
            uint32_t value = 0xFFFFFFFFu;
            if (x < size)
            {
                const uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
                value = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
            if (run > 0 && value != last)
            {
                char entry[24];
                std::snprintf(entry, sizeof(entry), "%s%d:%06x", x - run == 0 ? "" : " ", run, last);
                text << entry;
                run = 0;
            }
            last = value;
            ++run;
        }
        text << '\n';
    }
    return text.str();
}

// The folder of a test source file as the program finds it: __FILE__ is
// relative to the build folder, and a test may run from the folder of its
// program below it (as ctest runs them).
inline std::string GoldenSourceFolder(const char* file)
{
    const std::string path = file;
    const size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash + 1);
    std::string folder = path.substr(0, slash + 1);
    for (int up = 0; up < 4 && !folder.empty(); ++up)
    {
        if (std::ifstream(folder + name).good())
            return folder;
        if (folder[0] == '/')
            break;
        folder = "../" + folder;
    }
    return path.substr(0, slash + 1);
}

// Compares the frame with "golden/<name>_<key>.txt" beside the calling
// test file; skips the test when there is no such file.
#define EXPECT_GOLDEN_FRAME(name, rgba, size)                                                                 \
    do                                                                                                        \
    {                                                                                                         \
        const std::string goldenImage_ = ImageText(rgba, size);                                               \
        const std::string goldenDirectory_ = GoldenSourceFolder(__FILE__);                                    \
        const std::string goldenPath_ = goldenDirectory_ + "golden/" + (name) + "_" + GoldenKey() + ".txt";   \
        if (std::getenv("ORVEX_WRITE_GOLDEN") != nullptr)                                                     \
            std::ofstream(goldenPath_) << goldenImage_;                                                       \
        std::ifstream goldenFile_(goldenPath_);                                                               \
        if (!goldenFile_.good())                                                                              \
            GTEST_SKIP() << "no golden image " << goldenPath_;                                                \
        std::stringstream golden_;                                                                            \
        golden_ << goldenFile_.rdbuf();                                                                       \
        EXPECT_EQ(golden_.str(), goldenImage_);                                                               \
    } while (false)
