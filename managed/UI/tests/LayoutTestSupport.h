#pragma once

// The fixture of the layout tests: the update registry exists before the
// test, and whatever is still queued for layout when the world has gone
// (taking objects down marks layouts too) is handed back and dropped. The
// native insets of the offsets the test keeps are freed at the end, which
// their finaliser would do when collected.

#include "managed/OrvexEngine/RectOffset.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

#include <vector>

namespace ui_test
{
class LayoutFixture : public ManagedUITest
{
protected:
    void SetUp() override
    {
        ManagedUITest::SetUp();
        // A test of another fixture may have left elements queued: the
        // counts here start from an empty queue.
        DropQueued();
    }
    void TearDown() override
    {
        ManagedUITest::TearDown();
        DropQueued();
        for (const zembla::Ref<OrvexEngine::RectOffset>& offset : m_Offsets)
            offset->Cleanup();
        m_Offsets.clear();
    }
    zembla::Ref<OrvexEngine::RectOffset> KeepOffset(zembla::Ref<OrvexEngine::RectOffset> offset)
    {
        m_Offsets.push_back(offset);
        return offset;
    }
    static void DropQueued()
    {
        zembla::Ref<OrvexEngine::CanvasUpdateRegistry> registry =
            OrvexEngine::CanvasUpdateRegistry::get_instance();
        for (int32_t i = 0; i < registry->layoutQueue->get_Count(); ++i)
            registry->layoutQueue->get_Item(i)->OnLayoutPassDone();
        registry->layoutQueue->Clear();
        registry->graphicQueue->Clear();
    }
    static int32_t Queued()
    {
        return OrvexEngine::CanvasUpdateRegistry::get_instance()->layoutQueue->get_Count();
    }
    static OrvexEngine::Transform* QueuedRoot(int32_t index)
    {
        return OrvexEngine::CanvasUpdateRegistry::get_instance()
            ->layoutQueue->get_Item(index)
            ->get_elementTransform()
            .Get();
    }

private:
    std::vector<zembla::Ref<OrvexEngine::RectOffset>> m_Offsets;
};

// Where a child that a group placed from its parent's left and top edges
// sits: its left side from the parent's left edge, its top side below the
// parent's top edge, and its size.
struct Placement
{
    float left;
    float top;
    float width;
    float height;
};
inline Placement PlacementOf(OrvexEngine::RectTransform* rect)
{
    const OrvexEngine::Vector2 position = rect->get_anchoredPosition();
    const OrvexEngine::Vector2 size = rect->get_sizeDelta();
    const OrvexEngine::Vector2 pivot = rect->get_pivot();
    return {position.x - size.x * pivot.x, -position.y - size.y * (1.0f - pivot.y), size.x, size.y};
}
} // namespace ui_test
