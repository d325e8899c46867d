#pragma once

// The demo scenes' live labels. TextKitAgentDistanceLabel floats a text one
// unit above its navigation agent, shows the agent's remaining path distance
// every frame and turns to the camera's rotation whenever the camera moved;
// it draws with a kit 3D text or, by its setting, with an engine text mesh.
// TextKitTimerLabel shows the seconds since it woke, wrapping at 1000.
// TextKitSelfSizingLabel gives its rectangle the text's own preferred size and
// then counts frames, wrapping at 1000; it sizes a 3D text (kind 0) or a canvas
// text (other kinds).
//
// Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Physics/NavMeshAgent.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "scripts/TextKit/TextKit3D.h"

namespace text_kit
{
// Gives the text the demos' font asset and material from the resources,
// warning (with the context) for each that is missing.
void ApplyDemoFontAndMaterial(TextKitBase& text, OrvexEngine::Object* context);

// Whether the camera moved or turned since the pose seen last, compared in
// thousandths (moves inside one are none); a move is stored as the new pose.
bool CameraMovedSince(OrvexEngine::Transform& camera, OrvexEngine::Vector3& seenPosition,
                      OrvexEngine::Quaternion& seenRotation);

class TextKitAgentDistanceLabel : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitAgentDistanceLabel, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    // The label object (a child one unit up), the agent and the camera.
    void Awake();
    // A random opaque colour; the text, and the routine that updates it.
    void Start();
    zembla::Ref<zembla::IEnumerator> RunKitLabel();
    zembla::Ref<zembla::IEnumerator> RunEngineLabel();

    zembla::Ref<OrvexEngine::GameObject> m_label;
    zembla::Ref<TextKit3D> m_kitText;
    zembla::Ref<OrvexEngine::TextMesh> m_engineText;
    zembla::Ref<OrvexEngine::NavMeshAgent> m_agent;
    zembla::Ref<OrvexEngine::Transform> m_cachedTransform;
    zembla::Ref<OrvexEngine::Transform> m_labelTransform;
    zembla::Ref<OrvexEngine::Transform> m_cameraTransform;
    OrvexEngine::Vector3 m_lastCameraPosition;
    OrvexEngine::Quaternion m_lastCameraRotation;
    bool m_useEngineText;

private:
    // Turns the label to the camera unless the camera is where it was.
    void FaceCamera();
};

class TextKitTimerLabel : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitTimerLabel, OrvexEngine::MonoBehaviour)
public:
    void Ctor() {}
    void Awake();
    void Update();

    zembla::Ref<TextKit3D> m_sourceText;
    float m_elapsed;
};

class TextKitSelfSizingLabel : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitSelfSizingLabel, OrvexEngine::MonoBehaviour)
public:
    void Ctor() {}
    // The object's text (made when missing), the demo font and material, and
    // the rectangle sized to the text.
    void Awake();
    void Update();

    int32_t m_textKind;
    bool m_paused;
    zembla::Ref<TextKitBase> m_sourceText;
    int32_t m_frame;
};
} // namespace text_kit
