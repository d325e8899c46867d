#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/Transform/Transform.h"

// An axis-aligned rectangle: lower-left corner and size.
struct Rectf
{
    float x, y, width, height;

    Rectf() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
    Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    bool operator==(const Rectf& r) const
    {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }
    bool operator!=(const Rectf& r) const { return !(*this == r); }
};

// The transform of canvas UI elements: a rectangle placed by two anchors (as
// fractions of the parent's rect), a pivot (as a fraction of its own rect), an
// anchored position and a size delta. Its local position is kept on the rect's
// pivot point in the parent's space; a local position set from outside is
// turned back into an anchored position. Rect changes reach the child rects
// and are announced with "OnRectTransformDimensionsChange", deepest first.
//
// Main thread only.
class RectTransform : public Transform
{
public:
    static constexpr int kClassID = 224;

    // Bits returned by UpdateRect.
    enum UpdateResult
    {
        kLocalPositionMoved = 1,
        kRectChanged = 2,
    };

    RectTransform(MemoryLabel label, CreationMode mode);
    ~RectTransform() override;

    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void SmartReset() override;
    int GetClassID() const override { return kClassID; }
    // The Transform part, then the anchors, anchored position, size delta and pivot.
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    // The changed message is always wanted: it is how outside moves come back.
    void SetSupportedMessages(int messageMask) override;
    void Deactivate(int deactivateMode) override;

    const Rectf& GetRect();
    const Rectf& GetCachedRect() const { return m_CachedRect; }
    // Whether the rect is still to be made: GetRect makes it first (the kept
    // rect is all zero until then).
    bool IsRectToMake() const
    {
        return m_CachedRect.x == 0.0f && m_CachedRect.y == 0.0f && m_CachedRect.width == 0.0f &&
               m_CachedRect.height == 0.0f;
    }
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // Each does nothing for a value approximately equal to the stored one.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    // Both anchors with one rect update: each is written unless approximately
    // equal to the stored one, and nothing happens when neither is.
    void SetAnchors(const Vector2f& anchorMin, const Vector2f& anchorMax);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    bool GetSnapPositionToRect() const { return m_SnapPositionToRect; }
    void SetSnapPositionToRect(bool snap) { m_SnapPositionToRect = snap; }

    Rectf GetRectInParentSpace();
    Vector3f GetPivotPositionInParentSpace();
    int UpdateRect();
    void UpdateRectAndNotify();

    // Called by Transform::SetParent around a re-parenting.
    void SaveRectForReparent();
    void RestoreRectAfterReparent();

    void SendReapplyDrivenProperties();

    // Driven properties are not tracked.
    void SetDrivingObject(Object*) {}
    Object* GetDrivingObject() const { return nullptr; }
    void SetDrivenPropertyMask(uint32_t) {}

    // The handler of "OnTransformChanged" for this class.
    void OnTransformChanged(uint32_t changeFlags);
    // The handler above does nothing unless the flags tell of a parent change
    // or of a position change from outside.
    MessageCallback GetIdleChangeHandler(uint32_t announcedFlags) const override;

    static void RegisterClass();
    static void InitializeClass();

private:
    static void NotifyChildrenRecursive(Transform& transform);

    Rectf m_CachedRect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    bool m_SnapPositionToRect;
    // Kept by SaveRectForReparent for RestoreRectAfterReparent.
    Rectf m_SavedRect;
    Vector3f m_SavedWorldPosition;
};

// The object when its class derives from RectTransform, else null.
RectTransform* DynamicCastToRectTransform(Object* object);

// Sprite geometry comes from the textures subsystem. Until it installs its
// query, a sprite renderer counts as referencing no sprite.
struct SpriteGeometry
{
    float rectWidth;  // pixels
    float rectHeight; // pixels
    float pixelsPerUnit;
    Vector3f boundsCenter; // for the sprite placed at the origin
    Vector3f boundsExtents;
};
// False when the sprite renderer references no sprite.
typedef bool (*SpriteRendererGeometryQuery)(Component& spriteRenderer, SpriteGeometry& geometry);
void SetSpriteRendererGeometryQuery(SpriteRendererGeometryQuery query);

// The managed side's "SendReapplyDrivenProperties"; the scripting bridge
// installs it while the script manager exists. Without it, nothing is asked.
typedef void (*ReapplyDrivenPropertiesCallback)(RectTransform& rectTransform);
void SetReapplyDrivenPropertiesCallback(ReapplyDrivenPropertiesCallback callback);
