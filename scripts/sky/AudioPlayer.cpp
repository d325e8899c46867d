/*
 * Builds the pool of audio sources in a coroutine and routes the play operations through PlayOn,
 * which sets up and restarts one source. Awake publishes the player in the static instance, and
 * Start launches the pool's construction. Because the source numbers are fixed, operations that
 * share a number cut each other off, and those with different numbers can sound together.
 */
#include "scripts/sky/AudioPlayer.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "managed/OrvexEngine/Application.h"
#include "scripts/sky/SkyConstants.h"

namespace app_scripts
{
using OrvexEngine::AudioClip;
using OrvexEngine::AudioSource;
using OrvexEngine::GameObject;
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

Ref<AudioPlayer> AudioPlayer::instance;

void AudioPlayer::Awake()
{
    instance = this;
}

void AudioPlayer::Start()
{
    StartCoroutine(CreateSources());
    // The full volume is set first and the editor's mute overrides it, so the volume is defined
    // whether or not the mute applies.
    OrvexEngine::AudioListener::set_volume(1.0f);
    if (muteInEditor && OrvexEngine::Application::get_isEditor())
        OrvexEngine::AudioListener::set_volume(0.0f);
}

// The only yield comes after the loop, so one resume builds the whole pool and no half-filled
// state is visible between frames.
Ref<zembla::IEnumerator> AudioPlayer::CreateSources()
{
    const Ref<OrvexEngine::Transform> parent = sourceParent->get_transform();
    parent->set_localPosition(Vector3(0.0f, 0.0f, -3.0f));
    sourceObjects = zembla::Array<Ref<GameObject>>::New(kSourceCount);
    sources = zembla::Array<Ref<AudioSource>>::New(kSourceCount);
    for (int32_t i = 0; i < kSourceCount; ++i)
    {
        const Ref<GameObject> created = zembla::New<GameObject>(
            String::Concat(String::FromUtf16(kAudioSourceObjectPrefix), zembla::Int32ToString(i)).Get());
        (*sourceObjects)[i] = created;
        // The parent is set before the local position is zeroed below; the zero then places the
        // object exactly on its parent.
        created->get_transform()->set_parent(sourceParent->get_gameObject()->get_transform());
        // A new source plays on awake, and a pooled one has no clip until a
        // play operation gives it one: it is added while its object is
        // inactive and wakes with play-on-awake off.
        created->SetActive(false);
        const Ref<AudioSource> source = created->AddComponent<AudioSource>();
        source->set_playOnAwake(false);
        created->SetActive(true);
        (*sources)[i] = source;
        if (OrvexEngine::Object::op_Implicit(created.Get()))
            created->get_transform()->set_localPosition(Vector3::get_zero());
    }
    co_yield nullptr;
}

// The index must lie within the pool, 0 to 7. Volume, pitch and clip are written on each call, so
// nothing carries over from the source's previous sound.
void AudioPlayer::PlayOn(int32_t index, float volume, float pitch, const Ref<AudioClip>& clip)
{
    const Ref<AudioSource> source = (*sources)[index];
    if (source->get_isPlaying())
        source->Stop();
    source->set_volume(volume);
    source->set_pitch(pitch);
    source->set_clip(clip);
    source->Play(uint64_t(0));
}

// Only this operation takes its pitch from the caller. Source 6 is used by no other one, so only a
// repeat of the same clip interrupts it.
void AudioPlayer::PlayClip1(float pitch)
{
    PlayOn(6, 0.1f, pitch, clip1);
}
// Shares source 0 with PlayClip4: whichever comes later silences the other.
void AudioPlayer::PlayClip2()
{
    PlayOn(0, 0.3f, 0.7f, clip2);
}
void AudioPlayer::PlayClip3()
{
    PlayOn(1, 0.3f, 0.7f, clip3);
}
void AudioPlayer::PlayClip4()
{
    PlayOn(0, 0.2f, 1.0f, clip4);
}
// The same clip and settings as PlayClip4, but on source 1, so both can overlap. It competes with
// PlayClip3 and PlayClip5 instead.
void AudioPlayer::PlayClip4OnSecond()
{
    PlayOn(1, 0.2f, 1.0f, clip4);
}
void AudioPlayer::PlayClip5()
{
    PlayOn(1, 1.0f, 1.0f, clip5);
}
void AudioPlayer::PlayClip6()
{
    PlayOn(2, 0.75f, 1.0f, clip6);
}

// Registers the class with the managed runtime. The macros turn the C++ identifier into the
// registered name, so renaming a member here also changes the name the runtime knows.
void ZemblaDescribe(zembla::ClassBuilder<AudioPlayer>& c)
{
    c.Name("", "AudioPlayer").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &AudioPlayer::instance, zembla::kFieldAttrPublic);
#define AUDIO_FIELD(name) ZEMBLA_FIELD(c, AudioPlayer, name, zembla::kFieldAttrPublic)
#define AUDIO_METHOD(name)                                                                                   \
    c.Method<&AudioPlayer::name>(#name, zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual)
    AUDIO_FIELD(muteInEditor);
    AUDIO_FIELD(sourceParent);
    AUDIO_FIELD(clip1);
    AUDIO_FIELD(clip2);
    AUDIO_FIELD(clip3);
    AUDIO_FIELD(clip4);
    AUDIO_FIELD(clip5);
    AUDIO_FIELD(clip6);
    AUDIO_FIELD(sourceObjects);
    AUDIO_FIELD(sources);
    AUDIO_METHOD(Awake);
    AUDIO_METHOD(Start);
    AUDIO_METHOD(CreateSources);
    AUDIO_METHOD(PlayClip1);
    AUDIO_METHOD(PlayClip2);
    AUDIO_METHOD(PlayClip3);
    AUDIO_METHOD(PlayClip4);
    AUDIO_METHOD(PlayClip4OnSecond);
    AUDIO_METHOD(PlayClip5);
    AUDIO_METHOD(PlayClip6);
#undef AUDIO_METHOD
#undef AUDIO_FIELD
}
ZEMBLA_REGISTER(AudioPlayer);
} // namespace app_scripts
