#pragma once

// A screen of 1136 x 640 pixels for the kit's tests: put in before a script
// world (which then uses it instead of making its own) and taken out after it.

#include "Runtime/Player/Settings/ScreenManager.h"

#include <gtest/gtest.h>

namespace sprite_kit_test
{
class WideScreen : public ScreenManager
{
public:
    static constexpr int kWidth = 1136;
    static constexpr int kHeight = 640;
    int GetWidth() const override { return kWidth; }
    int GetHeight() const override { return kHeight; }

    static void Install()
    {
        ASSERT_EQ(GetScreenManagerPtr(), nullptr) << "the program keeps no screen between worlds";
        SetScreenManager(new WideScreen);
    }
    static void Remove() { SetScreenManager(nullptr); }
};
} // namespace sprite_kit_test
