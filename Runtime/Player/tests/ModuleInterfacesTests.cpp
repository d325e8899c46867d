#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/IMGUI/IIMGUI.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

// The test program starts the modules the registration list links (the 2D
// and 3D physics modules, the 3D physics world with its raycast module, the
// text module, the immediate-mode GUI module, the audio module and the
// particle module); every other slot stays empty.
TEST(ModuleInterfaces, OnlyTheLinkedModulesFillTheirSlots)
{
    EXPECT_NE(nullptr, GetIPhysics2D());
    EXPECT_NE(nullptr, GetIAnimation());
    EXPECT_EQ(nullptr, GetIEnlighten());
    EXPECT_NE(nullptr, GetIIMGUI());
    EXPECT_NE(nullptr, GetIPhysics());
    EXPECT_NE(nullptr, GetITextRendering());
    EXPECT_NE(nullptr, GetIRaycast());
    EXPECT_NE(nullptr, GetIAudio());
    EXPECT_NE(nullptr, GetIParticleSystem());
}

TEST(ModuleInterfaces, SegmentBatchBoundsWidenByBothEnds)
{
    const RaycastSegment segment{7, {1.0f, 2.0f, 3.0f}, {-1.0f, 5.0f, 0.0f}, 9};
    const MinMaxAABB bounds = ComputeSegmentBatchBounds(&segment, 1);
    EXPECT_EQ(Vector3f(-1.0f, 2.0f, 0.0f), bounds.m_Min);
    EXPECT_EQ(Vector3f(1.0f, 5.0f, 3.0f), bounds.m_Max);

    const MinMaxAABB empty = ComputeSegmentBatchBounds(nullptr, 0);
    EXPECT_TRUE(std::isinf(empty.m_Min.x) && empty.m_Min.x > 0.0f);
    EXPECT_TRUE(std::isinf(empty.m_Max.x) && empty.m_Max.x < 0.0f);
}

TEST(ModuleInterfaces, SegmentOverlapTestsTheSegmentsOwnBox)
{
    const RaycastSegment segment{0, {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, 0};
    const AABB far(Vector3f(10.0f, 10.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f));
    const AABB near(Vector3f(2.5f, 2.5f, 2.5f), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(SegmentOverlapsAnyBox(segment, nullptr, 0));
    EXPECT_FALSE(SegmentOverlapsAnyBox(segment, &far, 1));
    const AABB boxes[] = {far, near};
    EXPECT_TRUE(SegmentOverlapsAnyBox(segment, boxes, 2));
}

#include "Runtime/Objects/BaseClasses/ComponentRequirement.h"

TEST(ComponentRules, AClassWithoutRulesHasOneEmptyRequiredList)
{
    const ComponentClassIDSet& first = GetRequiredComponents(114);
    const ComponentClassIDSet& second = GetRequiredComponents(114);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(&first, &second);
    EXPECT_FALSE(GetRequiredComponents(25).empty()) << "a renderer needs its transform";
}
