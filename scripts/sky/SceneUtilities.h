#pragma once

// Small components of the scene: holders of shared references, a message
// sender, the main-scene loader, a name logger, a touch probe and an empty
// component. Main thread only.
//
// The text references are held as components of the scene; their writers
// reach them as the kit's texts through SetComponentText.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Physics.h"

namespace app_scripts
{
// The text of a scene text held as a component: a missing one raises the
// null-reference error, a component that is not a kit text the invalid-cast
// error.
void SetComponentText(const zembla::Ref<OrvexEngine::Component>& label,
                      const zembla::Ref<zembla::String>& text);

class UiTextRefs : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(UiTextRefs, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();

    static zembla::Ref<UiTextRefs> instance;

    zembla::Ref<OrvexEngine::Component> placeText;
    zembla::Ref<OrvexEngine::Component> regionText;
    zembla::Ref<OrvexEngine::Component> latitudeText;
    zembla::Ref<OrvexEngine::Component> longitudeText;
    zembla::Ref<OrvexEngine::Component> locationStatusText;
    zembla::Ref<OrvexEngine::Component> zoneOffsetText;
    zembla::Ref<OrvexEngine::Component> webInfoStatusText;
    zembla::Ref<OrvexEngine::Component> pathDataStatusText;
};

class TintColourHolder : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TintColourHolder, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();

    static zembla::Ref<TintColourHolder> instance;

    OrvexEngine::Color tintColour;
};

class SnapshotCaption : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SnapshotCaption, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();
    // Sends kCaptionMessage to its own game object; a receiver is required.
    virtual void SendCaptionMessage();

    static zembla::Ref<SnapshotCaption> instance;

    zembla::Ref<OrvexEngine::TextMesh> captionText;
};

class SceneLoader : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SceneLoader, OrvexEngine::MonoBehaviour)
public:
    // Loads the scene that follows the first in the build.
    virtual void LoadMainScene();
};

class MessageSequence : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(MessageSequence, OrvexEngine::MonoBehaviour)
public:
    virtual zembla::Ref<zembla::IEnumerator> Start();

    zembla::Ref<OrvexEngine::GameObject> target;
};

class NameLogger : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(NameLogger, OrvexEngine::MonoBehaviour)
public:
    virtual void Start();
};

// Casts a ray through each new touch and compares the tag of what it hits;
// nothing acts on the comparison.
class TagProbe : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TagProbe, OrvexEngine::MonoBehaviour)
public:
    void Ctor();

    virtual void Start();
    virtual zembla::Ref<zembla::IEnumerator> TouchProbe();
    virtual zembla::Ref<zembla::IEnumerator> MouseProbe();

    bool running;
    zembla::Ref<OrvexEngine::Camera> probeCamera;
    OrvexEngine::RaycastHit lastHit;
    int32_t touchCount;
    bool mouseProbe;
};

class EmptyComponent : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(EmptyComponent, OrvexEngine::MonoBehaviour)
};
} // namespace app_scripts
