/*
 * Feeds the position, velocity and axes of its game object to the audio manager and puts the
 * object's script filters on a channel group that the manager owns. Joining the manager records a
 * starting position, links the list node, attaches the filters and sends a first update. After
 * that the manager's frame and fixed-step passes call in, and only the one matching the velocity
 * mode does the work. Velocity is measured against the position saved by the update before.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr const char* kSourcePath = "Runtime/Audio/AudioListener";

struct ListenerClassRegistration
{
    ListenerClassRegistration()
    {
        InstallPlayerClassCallbacks(AudioListener::kClassID, &AudioListener::RegisterClass,
                                    &AudioListener::InitializeClass, nullptr, nullptr);
    }
} s_ListenerClassRegistration;

void HandleDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}

// A direction of the transform in world space, scale included; one too short
// to normalise is the zero vector.
Vector3f WorldAxis(const Matrix4x4f& localToWorld, const Vector3f& axis)
{
    const Vector3f direction = localToWorld.MultiplyVector3(axis);
    const float length = Magnitude(direction);
    return length > 0.00001f ? direction / length : Vector3f::zero;
}
} // namespace

#define LISTENER_CHECK(call) CheckKitCall((call), kSourcePath, __LINE__, #call)

void AudioListener::RegisterClass()
{
    RegisterBaseClassIfNeeded(AudioBehaviour::kClassID);
    RegisterObjectClass(kClassID, AudioBehaviour::kClassID, "AudioListener", sizeof(AudioListener),
                        &ProduceObjectOfClass<AudioListener>, false);
}

void AudioListener::InitializeClass()
{
    // Filters added to the object later are attached (the message tables
    // exist from class initialisation on, not at registration).
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &HandleDidAddComponent,
                           kOnDidAddComponent.parameterKind);
}

AudioListener::AudioListener(MemoryLabel label, CreationMode mode)
    : AudioBehaviour(label, mode), m_LastPosition(Vector3f::zero), m_VelocityUpdateMode(0), m_Node(this)
{
}

AudioListener::~AudioListener()
{
    // The list node lives inside this object, so it must be unlinked before the memory goes.
    m_Node.node.RemoveFromList();
}

template <class TransferFunction> void AudioListener::Transfer(TransferFunction& transfer)
{
    AudioBehaviour::Transfer(transfer);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioListener)

void AudioListener::AddToManager()
{
    // Starting from the current position makes the DoUpdate below measure no movement, so a
    // listener enabled far from its last place gives no burst of velocity.
    if (Transform* transform = GetGameObject().GetTransformPtr())
        m_LastPosition = transform->GetPosition();
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    manager->AddListener(m_Node);
    ApplyFilters();
    DoUpdate();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(m_Node);
    else
        m_Node.node.RemoveFromList();
}

void AudioListener::Update()
{
    // 0 means not decided yet. The hierarchy is searched once and the answer kept, so a Rigidbody
    // added afterwards does not change the mode.
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::GetAutomaticVelocityMode(GetGameObject());
    if (m_VelocityUpdateMode == 2)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::GetAutomaticVelocityMode(GetGameObject());
    if (m_VelocityUpdateMode == 1)
        DoUpdate();
}

// Runs on joining the manager, when a component is added and after a kit restart, so it has to
// cope with filters that are already attached.
void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr ||
        GetGameObjectPtr() == nullptr)
        return;
    GameObject& gameObject = GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (!component.IsScriptComponent())
            continue;
        audiokit::DSP* dsp = static_cast<MonoBehaviour&>(component).GetAudioCustomFilterDSP();
        if (dsp == nullptr)
            continue;
        AudioCustomFilter* filter = nullptr;
        dsp->getUserData(reinterpret_cast<void**>(&filter));
        if (filter != nullptr)
        {
            // A filter that is playing through a source is left there. A unit that carries no
            // filter object is still attached below.
            if (filter->GetPlayingSource() != nullptr)
                continue;
            filter->SetListener(this);
        }
        // Detached first, so that repeated calls do not add a unit that is still connected from
        // the last time.
        LISTENER_CHECK(dsp->remove());
        LISTENER_CHECK(GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0));
    }
}

void AudioListener::DoUpdate()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    m_LastWorldToLocal = transform->GetWorldToLocalMatrix();
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the factor is 0, and so is the velocity. Otherwise a move of 0.5
    // units at an inverse delta of 50 gives 25 units per second.
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    const Vector3f velocity = (position - m_LastPosition) * inverseDelta;
    const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrix();
    const Vector3f up = WorldAxis(localToWorld, Vector3f(0.0f, 1.0f, 0.0f));
    const Vector3f forward = WorldAxis(localToWorld, Vector3f(0.0f, 0.0f, 1.0f));
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetListenerAttributes(position, velocity, forward, up);
    // Saved only after the velocity has been taken from the old value; any earlier and the
    // difference would be zero.
    m_LastPosition = position;
}
