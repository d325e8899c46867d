#pragma once

// Texts that hang in a corner of the main camera's view, 100 units in front
// of it, as the camera's children. TextKitFrameRateCounter shows the frame
// rate and frame time measured on the real-time clock over several seconds,
// coloured by three thresholds, and follows a change of its corner on the next
// frame; TextKitCornerLabel shows a fixed label in the corner chosen at awake
// (or, when the view had no pixels yet, on its first frame that has them).
// TextKitUIRateMeter shows the same reading in a canvas text of its own under
// its object's rectangle, anchored to a corner of that rectangle.
//
// Corners: 0 top left, 1 bottom left, 2 top right, 3 bottom right.
//
// Main thread only.

#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitContainer.h"
#include "scripts/TextKit/TextKitUI.h"

namespace text_kit
{
// The colour tag of a reading: low under 10 frames per second, medium under
// 30, normal from 30.
const char* FrameRateTag(float framesPerSecond);

// One frame of a reading over the real-time clock: the frame is counted and,
// once more than the period has passed since the period's start, the rate and
// frame time go to the text (when there is one) behind the rate's tag, the tag
// is kept and a new period starts.
void CountFrameForReading(float period, float& periodStart, int32_t& frames, zembla::Ref<zembla::String>& tag,
                          TextKitBase* text);

class TextKitFrameRateCounter : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitFrameRateCounter, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    // Unless disabled: no frame cap, and the counter text under the camera.
    void Awake();
    void Start();
    void Update();

    float m_updateInterval;
    float m_lastReading;
    int32_t m_frames;
    int32_t m_corner;
    zembla::Ref<zembla::String> m_colorTag;
    zembla::Ref<TextKit3D> m_sourceText;
    zembla::Ref<TextKitContainer> m_container;
    zembla::Ref<OrvexEngine::Transform> m_labelTransform;
    zembla::Ref<OrvexEngine::Camera> m_camera;
    int32_t m_lastCorner;

private:
    void ApplyCorner(int32_t corner);
};

class TextKitCornerLabel : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitCornerLabel, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    // Unless disabled: the label under the camera, in its corner.
    void Awake();
    // The first scene wakes before the player gives the screen its size: a
    // label that woke in a view without pixels takes its corner on the first
    // frame whose view has them, once.
    void Update();
    void SetCorner(int32_t corner);

    int32_t m_corner;
    zembla::Ref<TextKit3D> m_text3D;
    zembla::Ref<TextKitContainer> m_textContainer;
    zembla::Ref<OrvexEngine::Transform> m_labelTransform;
    zembla::Ref<OrvexEngine::Camera> m_viewCamera;
    bool m_cornerPending;
};

class TextKitUIRateMeter : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitUIRateMeter, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    // Unless disabled: no frame cap, and the meter's text in its corner.
    void Awake();
    void Start();
    void Update();
    // The text's alignment and the rectangle's pivot, anchors and position for
    // the corner; nothing for another value.
    void SetCorner(int32_t corner);

    float m_displayPeriod;
    float m_periodStart;
    int32_t m_frameCount;
    int32_t m_corner;
    zembla::Ref<zembla::String> m_rateTag;
    zembla::Ref<TextKitUI> m_textUI;
    zembla::Ref<OrvexEngine::RectTransform> m_meterRect;
    int32_t m_appliedCorner;
};
} // namespace text_kit
