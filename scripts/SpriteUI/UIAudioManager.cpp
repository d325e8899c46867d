/*
 * Keeps one live audio manager in a static reference and plays clips through the audio source on
 * its object. Both get_Instance and Awake can fill that reference, whichever runs first, and a
 * stored manager that has been destroyed counts as none. Awake also finds or adds the source,
 * which Play depends on.
 */
#include "scripts/SpriteUI/UIAudioManager.h"

#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteUI/UIConstants.h"

namespace sprite_ui
{
using sprite_kit::IsLive;
using zembla::Ref;

Ref<zorpUIAudioManager> zorpUIAudioManager::instance;

Ref<zorpUIAudioManager> zorpUIAudioManager::get_Instance()
{
    if (!IsLive(instance.Get()))
    {
        Ref<zorpUIAudioManager> found(OrvexEngine::Object::FindObjectOfType<zorpUIAudioManager>());
        if (!IsLive(found.Get()))
            found = OrvexEngine::GameObject::New(kAudioManagerObjectName)->AddComponent<zorpUIAudioManager>();
        instance = found;
    }
    return instance;
}

void zorpUIAudioManager::Awake()
{
    // An instance that get_Instance stored before it woke passes both tests and still gets its
    // source. A duplicate returns early, so it adds none.
    if (!IsLive(instance.Get()))
        instance = this;
    else if (instance.Get() != this)
    {
        OrvexEngine::Object::Destroy(this);
        return;
    }
    EnsureAudioSource();
}

void zorpUIAudioManager::EnsureAudioSource()
{
    if (IsLive(m_audioSource.Get()))
        return;
    // A source already on the object is used with its own settings; playOnAwake is cleared just on
    // one added here.
    m_audioSource = GetComponent<OrvexEngine::AudioSource>();
    if (IsLive(m_audioSource.Get()))
        return;
    m_audioSource = get_gameObject()->AddComponent<OrvexEngine::AudioSource>();
    if (IsLive(m_audioSource.Get()))
        m_audioSource->set_playOnAwake(false);
}

void zorpUIAudioManager::Play(Ref<OrvexEngine::AudioClip> clip)
{
    // Without a live source the clip is dropped silently.
    if (IsLive(m_audioSource.Get()))
        m_audioSource->PlayOneShot(clip, OrvexEngine::AudioListener::get_volume());
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIAudioManager>& c)
{
    using K = zorpUIAudioManager;
    c.Name("", "zorpUIAudioManager").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_audioSource, zembla::kFieldAttrPublic);
    c.StaticField("instance", &K::instance, zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized);
    c.Method<&K::Awake>("Awake", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}

ZEMBLA_REGISTER(zorpUIAudioManager);
} // namespace sprite_ui
