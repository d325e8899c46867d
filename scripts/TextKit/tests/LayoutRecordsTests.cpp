// The layout records' ranges in their text form.

#include "scripts/TextKit/TextKitLayoutRecords.h"

#include <gtest/gtest.h>

namespace
{
using OrvexEngine::Vector2;

std::string Utf8(zembla::Ref<zembla::String> text)
{
    return text->ToUtf8();
}

TEST(LayoutRecordsTest, RangesDescribeBothCorners)
{
    const text_kit::TextKitRange2D range(Vector2(-1.5f, 2.0f), Vector2(10.25f, 3.126f));
    EXPECT_EQ("Min (-1.50, 2.00)  Max (10.25, 3.13)", Utf8(range.Describe()));
    const text_kit::TextKitMeshRange2D mesh(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    EXPECT_EQ("Min (0.00, 0.00)  Max (1.00, 1.00)", Utf8(mesh.Describe()));
}
} // namespace
