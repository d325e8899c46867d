#pragma once

// Texts that hang in a corner of the main camera's view, 100 units in front
// of it, as the camera's children. TextKitFrameRateCounter shows the frame
// rate and frame time measured on the real-time clock over several seconds,
// coloured by three thresholds, and follows a change of its corner on the next
// frame; TextKitCornerLabel shows a fixed label in the corner chosen at awake.
//
// Corners: 0 top left, 1 bottom left, 2 top right, 3 bottom right.
//
// Main thread only.

#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitContainer.h"

namespace text_kit
{
// The colour tag of a reading: low under 10 frames per second, medium under
// 30, normal from 30.
const char* FrameRateTag(float framesPerSecond);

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
    void SetCorner(int32_t corner);

    int32_t m_corner;
    zembla::Ref<TextKit3D> m_text3D;
    zembla::Ref<TextKitContainer> m_textContainer;
    zembla::Ref<OrvexEngine::Transform> m_labelTransform;
    zembla::Ref<OrvexEngine::Camera> m_viewCamera;
};
} // namespace text_kit
