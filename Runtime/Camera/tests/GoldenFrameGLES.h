#pragma once

// Golden frames of the pixel tests on a GLES context, compared with the
// golden of the renderer and GL version that drew them (Testing/GoldenImage.h).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Testing/Graphics/GoldenImageGLES.h"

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

// Compares the square frame (RGBA, bottom row first) with
// "golden/<name>_<renderer>_<version>.txt" beside the calling test file, as
// runs of equal pixels; skips the test when the renderer has no such file.
#define EXPECT_GOLDEN_FRAME(frameName, rgba, size)                                                           \
    do                                                                                                       \
    {                                                                                                        \
        GoldenFile goldenFrame_;                                                                             \
        goldenFrame_.folder = GoldenSourceFolder(__FILE__) + "golden";                                       \
        goldenFrame_.name = (frameName);                                                                     \
        {                                                                                                    \
            /* The context is current where the device is held (a render thread may hold it). */             \
            GfxDeviceOwnershipScope owner_;                                                                  \
            goldenFrame_.renderer = CurrentGoldenRenderer();                                                 \
        }                                                                                                    \
        EXPECT_MATCHES_GOLDEN(GoldenImage::FromBottomUpRgba((rgba).data(), size, size), goldenFrame_);       \
    } while (false)
