#pragma once

// The load benchmark: TextKitLoadSpawner scatters labelled objects over the
// ground, in kit 3D text or engine text, each with a TextKitRisingCounter. A
// rising counter shows, on an object of its own above its owner, a number
// counting down from a random start (5 to 20) in two seconds while it rises by
// the start count a second and fades over the last three, faces the camera
// when it moved, and after a pause of 0.1 to 1 second starts again.
//
// Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitContainer.h"

namespace text_kit
{
// The engine text draws in the font, its renderer with the font's material.
void UseEngineFont(OrvexEngine::GameObject& object, OrvexEngine::TextMesh& text, OrvexEngine::Font* font);

class TextKitRisingCounter : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitRisingCounter, OrvexEngine::MonoBehaviour)
public:
    static constexpr int32_t kKitText = 0;
    static constexpr int32_t kEngineText = 1;

    void Ctor();
    // The counting object (a root object named after this one) and the camera.
    void Awake();
    // The text of the kind chosen, 15 units up, and its countdown; no text for
    // another kind.
    void Start();
    zembla::Ref<zembla::IEnumerator> RunKitCountdown();
    zembla::Ref<zembla::IEnumerator> RunEngineTextCountdown();

    zembla::Ref<OrvexEngine::GameObject> m_counterObject;
    zembla::Ref<TextKit3D> m_text3D;
    zembla::Ref<TextKitContainer> m_textContainer;
    zembla::Ref<OrvexEngine::TextMesh> m_engineTextMesh;
    zembla::Ref<OrvexEngine::Transform> m_ownTransform;
    zembla::Ref<OrvexEngine::Transform> m_counterTransform;
    zembla::Ref<OrvexEngine::Transform> m_viewTransform;
    OrvexEngine::Vector3 m_seenCameraPosition;
    OrvexEngine::Quaternion m_seenCameraRotation;
    int32_t m_textSource;

private:
    // One run of either countdown; the next run starts at its end.
    zembla::Ref<zembla::IEnumerator> RunCountdown(bool kitText);
};

class TextKitLoadSpawner : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitLoadSpawner, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    // The objects, before the counters' own start-up.
    void Start();

    int32_t m_textSource;
    int32_t m_objectCount;
    zembla::Ref<OrvexEngine::Font> m_engineFont;
    zembla::Ref<TextKitRisingCounter> m_lastCounter;
};
} // namespace text_kit
