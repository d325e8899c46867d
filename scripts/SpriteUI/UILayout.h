#pragma once

// zorpUILayout gives its object a rectangle in local space, its pivot kept
// at the top-left corner, and a list of entries (sprites, masks, nested
// layouts or plain objects) that follow chosen edges when the rectangle is
// reshaped by deltas of its corners. zorpUILayoutContainerBase arranges its
// child layouts itself; zorpUILayoutContainerSizer stacks them in a row or a
// column with fixed, percentage and weighted shares of the space. Main thread
// only.

#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/SpriteUI/UIMask.h"

namespace sprite_ui
{
class zorpUILayout;

// One follower of a layout's rectangle.
class zorpUILayoutEntry final : public zembla::Object
{
    ZEMBLA_CLASS(zorpUILayoutEntry, zembla::Object)
public:
    void Ctor();
    // An entry that keeps its own extent in a sizer.
    static zembla::Ref<zorpUILayoutEntry> FixedExtentEntry();
    // The object the entry moves: its own object, else the object of its
    // sprite, mask or layout; null when it names none.
    OrvexEngine::GameObject* ResolvedObject();

    zembla::Ref<sprite_kit::zorpBaseSprite> sprite;
    zembla::Ref<zorpUIMask> mask;
    zembla::Ref<zorpUILayout> layout;
    zembla::Ref<OrvexEngine::GameObject> entryObject;
    bool followLeft;
    bool followRight;
    bool followTop;
    bool followBottom;
    bool fixedExtent;
    float percentOfSpace;
    float fillWeight;
    // Kept for the authoring tools; nothing reads them.
    float authoringValueA;
    float authoringValueB;
    OrvexEngine::Vector3 savedPosition;
};

// Takes the minimum and the maximum delta of a reshape.
class zorpUILayoutReshapedHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpUILayoutReshapedHandler, zembla::MulticastDelegate)
public:
    void Invoke(OrvexEngine::Vector3 dMin, OrvexEngine::Vector3 dMax);
};

class zorpUILayout : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpUILayout, OrvexEngine::MonoBehaviour)
public:
    using Vector3 = OrvexEngine::Vector3;
    using EntryList = zembla::List<zembla::Ref<zorpUILayoutEntry>>;

    void Ctor();

    // ---- replaceable operations, in slot order ----
    // Moves the corners by the deltas (local space), keeps the pivot at the
    // top-left corner, fits the box collider when asked and moves or reshapes
    // the entries (their edges followed when updateEntries), then raises
    // Reshaped.
    virtual void Reshape(Vector3 dMin, Vector3 dMax, bool updateEntries);

    // The corners moved onto the world points.
    void SetBounds(Vector3 worldMin, Vector3 worldMax);
    Vector3 get_WorldMin();
    Vector3 get_WorldMax();
    void Refresh() { Reshape(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), true); }
    // The rectangle made the box collider's, without moving anything on
    // screen; later reshapes fit the collider. Nothing without a box collider.
    void FitToCollider();
    int32_t get_EntryCount() { return m_entries != nullptr ? m_entries->get_Count() : 0; }

    void add_Reshaped(zembla::Ref<zorpUILayoutReshapedHandler> handler);
    void remove_Reshaped(zembla::Ref<zorpUILayoutReshapedHandler> handler);

    // ---- serialized ----
    Vector3 m_boundsMin;
    Vector3 m_boundsMax;
    zembla::Ref<EntryList> m_entries;
    bool m_fitCollider;

    zembla::Ref<zorpUILayoutReshapedHandler> reshaped;

protected:
    // Moves the corners by the deltas and then the pivot onto the top-left
    // corner; returns the pivot's offset in local space.
    Vector3 MoveCorners(Vector3 dMin, Vector3 dMax);

private:
    // Moves or reshapes every entry after the layout's own move.
    void ReshapeEntries(Vector3 dMin, Vector3 dMax, bool updateEntries);
};

class zorpUILayoutContainerBase : public zorpUILayout
{
    ZEMBLA_CLASS(zorpUILayoutContainerBase, zorpUILayout)
public:
    void Ctor();

    // Moves the corners and the pivot and arranges the content; raises
    // ContentChanged (not Reshaped).
    void Reshape(Vector3 dMin, Vector3 dMax, bool updateEntries) override;
    virtual void ArrangeContent() {}

    OrvexEngine::Vector2 get_ContentSize() const { return m_contentSize; }
    // The entry (a new one when null) takes the layout and its object; the
    // layout's transform becomes a child of this one.
    void AddLayout(zembla::Ref<zorpUILayout> layout, zembla::Ref<zorpUILayoutEntry> entry);
    void InsertLayout(int32_t index, zembla::Ref<zorpUILayout> layout, zembla::Ref<zorpUILayoutEntry> entry);
    // Removes the layout's first entry and detaches its transform; refreshes
    // also when the layout was not there.
    void RemoveLayout(zembla::Ref<zorpUILayout> layout);

    void add_ContentChanged(zembla::Ref<zembla::Action> handler);
    void remove_ContentChanged(zembla::Ref<zembla::Action> handler);

    OrvexEngine::Vector2 m_contentSize;
    zembla::Ref<zembla::Action> contentChanged;
};

class zorpUILayoutContainerSizer : public zorpUILayoutContainerBase
{
    ZEMBLA_CLASS(zorpUILayoutContainerSizer, zorpUILayoutContainerBase)
public:
    void Ctor();

    // Stacks the child layouts along the axis: fixed entries keep their
    // extent, percentages take shares of what earlier percentages left, and
    // weights share the rest (nothing when the weights sum to 0). An entry
    // without a layout is an error of the set-up: it is logged and skipped.
    void ArrangeContent() override;

    bool m_horizontal;
    bool m_stretchAcross;
    OrvexEngine::Vector2 m_margin;
    float m_spacing;

private:
    // The entry's size along the axis after the first pass; percentages move
    // the fraction on.
    float EntrySize(zorpUILayoutEntry& entry, float available, float remaining, float weightSum,
                    float& fraction);
};
} // namespace sprite_ui
