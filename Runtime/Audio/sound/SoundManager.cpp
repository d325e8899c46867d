/*
 * Opens kit sounds, follows them while they load, starts channels on them and releases them. The
 * opening calls build an instance through CreateKitSound, and IntegrateFMODSound files it on the
 * pending or the loaded list and returns the first counted handle. Update, run regularly on the
 * main thread, moves instances from pending to loaded, starts the channels that waited for them
 * and deletes disposed ones once their load has ended. Dropping the last handle or unloading a
 * clip just moves the instance to the disposed list, so code still running in it can finish. Loops
 * that wait on the kit or drain a list carry a watchdog that ends the process if they run too
 * long.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace
{
constexpr const char* kSourcePath = "Runtime/Audio/sound/SoundManager";
// Goes into cbsize of the info block that CreateKitSound fills itself; a caller's own block keeps
// the size the caller gave it.
constexpr int kExtendedInfoSize = 216;
// Decoded samples of the codec's priming that a loop skips.
constexpr unsigned int kLoopPrimingSamples = 2112;
// Clips with this compression format get the shifted loop points of ApplyLoopPoints; others keep
// the kit's own.
constexpr int kCompressionFormatPrimed = 7;

// Null until SetSoundManager installs one. The pointer does not own the manager.
SoundManager* s_SoundManager = nullptr;

// A steady clock, so a change of the system time can neither trip the watchdog nor hold it back.
double MonotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
StuckLoopWatchdog::Clock s_WatchdogClock = &MonotonicSeconds;
} // namespace

// Evaluates the call once and logs its text on failure. The value is CheckKitCall's bool, not the
// kit result.
#define SOUND_CHECK(call) CheckKitCall((call), kSourcePath, __LINE__, #call)
// Returns from the enclosing function when off the main thread. Functions returning void pass an
// empty second argument, which leaves a plain return.
#define MAIN_THREAD_ONLY(signature, result)                                                                  \
    if (!CheckMainThread(signature))                                                                         \
    return result
// Declares a local named watchdog whose time starts here. Two in the same scope would clash, which
// is why functions with several guarded loops put each in its own braces.
#define WATCHDOG StuckLoopWatchdog watchdog(kSourcePath, __LINE__)

SoundManager* GetSoundManager()
{
    return s_SoundManager;
}
// Does not delete the manager installed before; whoever created it still has to.
void SetSoundManager(SoundManager* manager)
{
    s_SoundManager = manager;
}

// ---------------------------------------------------------------------------
// The watchdog.

StuckLoopWatchdog::StuckLoopWatchdog(const char* file, int line)
    : m_File(file), m_Line(line), m_Start(s_WatchdogClock())
{
}

// Call once per pass of a loop. The time counts from the watchdog's construction, so it covers the
// whole loop and not a single pass.
void StuckLoopWatchdog::Check() const
{
    // Reaching the limit exactly is still accepted; the process ends when the time goes past it.
    if (s_WatchdogClock() - m_Start <= kTimeoutSeconds)
        return;
    const EngineString message = FormatString("Stuck in loop at %s line %d", m_File, m_Line);
    std::fprintf(stderr, "%s\n", message.c_str());
    ErrorString(message.c_str());
    // std::exit does not unwind the stack, so locals of the callers, handles included, are not
    // destroyed on this path.
    std::exit(1);
}

// Null brings back the steady clock. A watchdog already running keeps a start time from the old
// clock, so swap clocks when none is alive.
void StuckLoopWatchdog::SetClock(Clock clock)
{
    s_WatchdogClock = clock != nullptr ? clock : &MonotonicSeconds;
}

// ---------------------------------------------------------------------------
// Handles.

SoundHandle::SoundHandle(Instance* instance)
    : m_Shared(instance != nullptr ? instance->GetSharedData() : nullptr)
{
    if (m_Shared != nullptr)
        m_Shared->AddRef();
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Shared(other.m_Shared)
{
    if (m_Shared != nullptr)
        m_Shared->AddRef();
}

// Two handles with the same record, or both empty, need no work. Otherwise the new record is
// counted before the old one is let go, and the old instance is asked last whether it is still
// referenced, when this handle already points elsewhere.
SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (this == &other || m_Shared == other.m_Shared)
        return *this;
    if (other.m_Shared != nullptr)
        other.m_Shared->AddRef();
    WeakPtr<Instance>::SharedData* old = m_Shared;
    m_Shared = other.m_Shared;
    if (old == nullptr)
        return *this;
    // Read before Release, because that may drop the last reference to the record if its instance
    // has already gone.
    Instance* instance = old->Get();
    old->Release();
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
    return *this;
}

// Same order as in the assignment: fetch the instance, drop the reference, then let the instance
// see the lowered count. With one handle left the count goes from 2 to 1, and a loaded or failed
// sound is disposed.
SoundHandle::~SoundHandle()
{
    if (m_Shared == nullptr)
        return;
    Instance* instance = m_Shared->Get();
    m_Shared->Release();
    m_Shared = nullptr;
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

SoundHandle::Instance* SoundHandle::Get() const
{
    return m_Shared != nullptr ? m_Shared->Get() : nullptr;
}

// Passes itself along because the instance may point this handle at another sound made for the new
// playback.
SoundChannel SoundHandle::CreateChannel(bool paused)
{
    Instance* instance = Get();
    if (instance == nullptr || instance->m_LoadState == kLoadStateFailed)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}

SoundHandle::LoadState SoundHandleAPI::GetLoadState(const SoundHandle& handle)
{
    SoundHandle::Instance* instance = handle.Get();
    return instance != nullptr ? instance->m_LoadState : SoundHandle::kLoadStateNone;
}

// ---------------------------------------------------------------------------
// Instances.

SoundHandle::Instance::Instance(SoundManager& manager)
    : m_Node(this), m_UserData{GetSoundHandleUserDataTag(), this}, m_SubSoundIndex(-1), m_FSB(nullptr),
      m_Sound(nullptr), m_LoadState(kLoadStateNone), m_Mode(0), m_Clip(nullptr), m_HandleFlags(0),
      m_RingPrev(this), m_RingNext(this), m_UpdateCount(0), m_Disposed(false), m_Manager(manager),
      m_Shared(ORVEX_NEW(WeakPtr<Instance>::SharedData, kMemAudio)(kMemAudio, this))
{
}

// Stops the channels, lets go of the kit sound and unlinks the instance from its ring and its
// list. Clearing the shared record has to come first: handles released during the teardown then
// find no instance and cannot ask this one to be disposed again.
SoundHandle::Instance::~Instance()
{
    // Handles that outlive the instance see none from here on.
    DropSharedData();
    {
        WATCHDOG;
        for (ListNode<SoundChannelInstance>* node = m_Channels.begin(); node != m_Channels.end();)
        {
            watchdog.Check();
            SoundChannelInstance* channel = node->GetData();
            node = node->GetNext();
            channel->Stop();
            // A channel the kit never started gets no end callback: it goes
            // with its sound.
            if (channel->m_FMODChannel == nullptr)
                ORVEX_DELETE(channel, kMemAudio);
        }
    }
    // Channels the kit still plays end later; they no longer keep the sound.
    m_Channels.clear();
    m_WaitingChannels.clear();
    LeaveRing();
    // While m_FSB is set, m_Sound is at most a subsound of it and goes with the bank. m_Sound is
    // released by itself just when it was opened as a sound of its own, so nothing is released
    // twice.
    if (m_FSB != nullptr)
        SOUND_CHECK(m_FSB->release());
    else if (m_Sound != nullptr)
        SOUND_CHECK(m_Sound->release());
    m_FSB = nullptr;
    m_Sound = nullptr;
    m_Node.RemoveFromList();
}

// Empties the record for the handles still holding it, then gives up the instance's own reference.
// Runs from Dispose and again from the destructor; the null check makes the second run do nothing.
void SoundHandle::Instance::DropSharedData()
{
    if (m_Shared == nullptr)
        return;
    m_Shared->Clear();
    WeakPtr<Instance>::SharedData* shared = m_Shared;
    m_Shared = nullptr;
    shared->Release();
}

// An instance alone is linked to itself, so this needs no null checks and can be repeated without
// effect.
void SoundHandle::Instance::LeaveRing()
{
    m_RingPrev->m_RingNext = m_RingNext;
    m_RingNext->m_RingPrev = m_RingPrev;
    m_RingPrev = m_RingNext = this;
}

// Leaves the old ring first so that its neighbours stay linked. With a ring of A and B, linking C
// after A gives A, C, B.
void SoundHandle::Instance::LinkIntoRingAfter(Instance& other)
{
    LeaveRing();
    m_RingPrev = &other;
    m_RingNext = other.m_RingNext;
    other.m_RingNext->m_RingPrev = this;
    other.m_RingNext = this;
}

// A count of 1 is the instance's own reference, meaning that no handle is left. A sound still
// opening is not disposed here.
void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    if (m_Shared == nullptr || m_Shared->GetRefCount() != 1)
        return;
    if (m_LoadState == kLoadStateLoaded || m_LoadState == kLoadStateFailed)
        m_Manager.DisposeSound(this);
}

// Unlike DisposeSound alone, this also stops the channels and empties the handles at once, though
// the instance itself lives on until a manager update deletes it.
void SoundHandle::Instance::Dispose()
{
    {
        WATCHDOG;
        // The next node is read before Stop, so the walk does not depend on the channel staying
        // linked.
        for (ListNode<SoundChannelInstance>* node = m_Channels.begin(); node != m_Channels.end();)
        {
            watchdog.Check();
            SoundChannelInstance* channel = node->GetData();
            node = node->GetNext();
            channel->Stop();
        }
    }
    DropSharedData();
    // DynamicUnload relies on this step: its loop ends because each disposed neighbour drops out
    // of the ring.
    LeaveRing();
    m_Manager.DisposeSound(this);
}

// The kit channel is started paused, so settings can reach it before it is heard. The result
// decides three ways: success attaches the channel, a deferred stream sets keepWaiting, and other
// failures are logged and leave keepWaiting false. Callers must look at keepWaiting when false
// comes back.
bool SoundHandle::Instance::StartChannel(SoundChannelInstance& channel, bool applyState, bool* keepWaiting)
{
    *keepWaiting = false;
    audiokit::Channel* fmodchannel = nullptr;
    const audiokit::Result result =
        m_Manager.GetSystem().playSound(audiokit::kChannelFree, m_Sound, true, &fmodchannel);
    if (result == audiokit::kOk)
    {
        channel.SetFMODChannel(fmodchannel);
        // A channel that waited may have collected settings in its buffer, so they are replayed
        // here. The pause state goes last, so a channel that is to play starts with its parameters
        // and volume in place. CreateChannel passes false for a channel it has just made.
        if (applyState)
        {
            channel.ApplyBufferedParameters();
            channel.UpdateVolume();
            channel.UpdatePauseState();
        }
        return true;
    }
    const int instanceID = m_Clip != nullptr ? m_Clip->GetInstanceID() : 0;
    if (result == audiokit::kErrChannelStolen)
        WarningStringObject("Ran out of virtual channels. Sound will not be played.", instanceID);
    else if (result == audiokit::kErrNotReadyConnection)
    {
        WarningStringObject(FormatString("Streaming system overload -- deferring playback. FMOD Error: %s",
                                         audiokit::ErrorText(result))
                                .c_str(),
                            instanceID);
        *keepWaiting = true;
    }
    else
        ErrorStringObject(
            FormatString("Sound could not be played. FMOD Error: %s", audiokit::ErrorText(result)).c_str(),
            instanceID);
    return false;
}

// Gives back a channel that is playing, one that waits for its sound, or an empty one on failure.
// With bit 2 of the handle flags set, a sound that already has a channel is not shared: the first
// playback uses this instance, while a second one during the first opens another instance and
// joins it to the ring.
SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    if (m_LoadState == kLoadStateFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorString("Error: Trying to play disposed sound!\n");
        return SoundChannel();
    }
    if ((m_HandleFlags & 2u) != 0 && !m_Channels.empty())
    {
        // Each playback of this data needs its own sound.
        SoundHandle other = m_Manager.GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_HandleFlags, m_Clip);
        Instance* instance = other.Get();
        if (instance == nullptr)
            return SoundChannel();
        instance->LinkIntoRingAfter(*this);
        // The caller's handle moves to the new sound, so it refers to the sound the returned
        // channel belongs to.
        handle = other;
        // The new instance has no channels yet, so the nested call skips this branch and goes no
        // deeper.
        if (instance->m_LoadState == kLoadStateLoaded)
            return instance->CreateChannel(handle, paused);
        if (instance->m_LoadState == kLoadStateFailed)
        {
            m_Manager.DisposeSound(instance);
            return SoundChannel();
        }
        SoundChannel channel = SoundChannel::Create(handle, paused);
        // A waiting channel sits on both lists: m_WaitingChannels to be started later, and
        // m_Channels so that Dispose stops it and the test above counts it as a playback.
        instance->m_WaitingChannels.push_back(channel.Get()->m_WaitingNode);
        instance->m_Channels.push_back(channel.Get()->m_SoundNode);
        return channel;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    SoundChannelInstance* created = channel.Get();
    if (created == nullptr)
        return SoundChannel();
    if (m_LoadState == kLoadStateLoaded)
    {
        bool keepWaiting = false;
        if (StartChannel(*created, false, &keepWaiting))
        {
            m_Channels.push_back(created->m_SoundNode);
            return channel;
        }
        // The kit refused for good. Deleting the instance leaves the local weak reference empty,
        // so an empty channel is returned explicitly.
        if (!keepWaiting)
        {
            ORVEX_DELETE(created, kMemAudio);
            return SoundChannel();
        }
    }
    // Started when the sound has loaded (or the kit can take it).
    m_WaitingChannels.push_back(created->m_WaitingNode);
    m_Channels.push_back(created->m_SoundNode);
    return channel;
}

// Asks the kit about a sound being opened and moves the state on by at most one step. A bank with
// subsounds therefore needs at least two calls, 1 to 2 and then 2 to 3, while a sound without them
// goes from 1 to 3 in one. Loaded and failed sounds are left alone, so Update may call this on
// disposed instances too.
void SoundHandle::Instance::UpdateLoadState()
{
    audiokit::OpenState openState = audiokit::kOpenStateLoading;
    if (m_LoadState == kLoadStateSubSoundOpening)
    {
        const audiokit::Result result = m_Sound->getOpenState(&openState, nullptr, nullptr);
        // A failed open reports its error with the error state.
        if (result != audiokit::kOk && openState != audiokit::kOpenStateError)
            return;
        if (openState == audiokit::kOpenStateReady)
        {
            SOUND_CHECK(m_Sound->setUserData(&m_UserData));
            m_LoadState = kLoadStateLoaded;
        }
        else if (openState == audiokit::kOpenStateError)
            m_LoadState = kLoadStateFailed;
    }
    else if (m_LoadState == kLoadStateBankOpening)
    {
        const audiokit::Result result = m_FSB->getOpenState(&openState, nullptr, nullptr);
        // A failed query without the error state says nothing about the load, so the state stays
        // and the next update asks again.
        if (result != audiokit::kOk && openState != audiokit::kOpenStateError)
            return;
        if (openState == audiokit::kOpenStateReady)
        {
            m_Sound = m_Manager.GetSubSound(m_FSB, m_SubSoundIndex);
            // There is no subsound to open, so the opened sound is itself what plays. Clearing
            // m_FSB marks it as the one to release.
            if (m_Sound == nullptr)
            {
                m_Sound = m_FSB;
                m_FSB = nullptr;
                m_LoadState = kLoadStateLoaded;
            }
            else
                m_LoadState = kLoadStateSubSoundOpening;
        }
        else if (openState == audiokit::kOpenStateError)
            m_LoadState = kLoadStateFailed;
    }
}

// ---------------------------------------------------------------------------
// The manager.

SoundManager::SoundManager(audiokit::System& system)
    : m_System(system), m_PendingProcessed(0), m_LoadedCount(0), m_DisposedReleased(0), m_DisposedKept(0)
{
    GetGlobalCallbacks().exitPlayMode.Register(&SoundManager::OnExitPlayModeStatic);
}

// Waits for pending loads, disposes the loaded sounds, flushes the disposed ones and last deletes
// the channels still left. Pending loads come first because they feed the loaded and disposed
// lists that the later steps empty.
SoundManager::~SoundManager()
{
    GetGlobalCallbacks().exitPlayMode.Unregister(&SoundManager::OnExitPlayModeStatic);
    {
        WATCHDOG;
        while (!m_Pending.empty())
        {
            watchdog.Check();
            Update();
            SOUND_CHECK(m_System.update());
            if (!m_Pending.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Dispose moves the front instance to the disposed list, which is what ends this loop.
    while (!m_Loaded.empty())
        m_Loaded.front()->GetData()->Dispose();
    FlushDisposedSounds();
    // The ends of the channels stopped above arrive with the kit's update;
    // what is left (channels of no sound, ends the kit never reports) goes
    // now, detached from its kit channel first.
    SOUND_CHECK(m_System.update());
    while (!m_AllChannels.empty())
    {
        SoundChannelInstance* channel = m_AllChannels.front()->GetData();
        if (channel->m_FMODChannel != nullptr)
        {
            // User data and callback are cleared before the stop, so an end reported by it cannot
            // reach the channel instance that is deleted just below.
            channel->m_FMODChannel->setUserData(nullptr);
            channel->m_FMODChannel->setCallback(nullptr);
            channel->m_FMODChannel->stop();
            channel->m_FMODChannel = nullptr;
        }
        ORVEX_DELETE(channel, kMemAudio);
    }
    m_ModifiedClips.clear();
}

// On success the caller gets an instance that is on no list yet and must hand it to
// IntegrateFMODSound. On failure the instance is deleted and the out pointer stays null. A
// caller's exinfo is changed: its userdata is set, and its suggested type may be reset. Length and
// file offset count just when no exinfo is given.
audiokit::Result SoundManager::CreateKitSound(SoundHandle::Instance** out, const char* nameOrData,
                                              uint32_t mode, SampleClip* clip, unsigned int length,
                                              unsigned int fileOffset, audiokit::CreateSoundExInfo* exinfo)
{
    *out = nullptr;
    SoundHandle::Instance* instance = ORVEX_NEW(SoundHandle::Instance, kMemAudio)(*this);
    const bool nonBlocking = (mode & audiokit::kModeNonBlocking) != 0;
    instance->m_LoadState =
        nonBlocking ? SoundHandle::kLoadStateBankOpening : SoundHandle::kLoadStateSubSoundOpening;
    instance->m_Mode = mode;
    instance->m_Clip = clip;
    audiokit::CreateSoundExInfo own;
    if (exinfo == nullptr)
    {
        own.cbsize = kExtendedInfoSize;
        own.length = length;
        own.fileoffset = fileOffset;
        if (!nonBlocking)
            own.suggestedsoundtype = audiokit::kSoundTypeSampleBank;
        exinfo = &own;
    }
    // Links the kit sound to its instance from the moment of opening. The address must stay valid,
    // so an instance cannot be moved in memory.
    exinfo->userdata = &instance->m_UserData;
    audiokit::Sound* sound = nullptr;
    audiokit::Result result = m_System.createSound(nameOrData, mode, exinfo, &sound);
    // The data did not match the suggested type, so a second try leaves the kit to find the type
    // itself.
    if (result == audiokit::kErrFormat)
    {
        exinfo->suggestedsoundtype = audiokit::kSoundTypeUnknown;
        result = m_System.createSound(nameOrData, mode, exinfo, &sound);
    }
    if (result != audiokit::kOk)
    {
        // With file callbacks of its own the name is the caller's token, not text.
        const char* name = exinfo->useropen != nullptr ? "(stream)" : nameOrData != nullptr ? nameOrData : "";
        ErrorString(FormatString("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", name,
                                 audiokit::ErrorText(result))
                        .c_str());
        ORVEX_DELETE(instance, kMemAudio);
        return result;
    }
    // The opened sound is stored as the bank whether or not it has subsounds; the callers or
    // UpdateLoadState sort that out afterwards.
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    *out = instance;
    return audiokit::kOk;
}

// Opens a new kit sound at each call, without looking for one already open on the same resource. A
// blocking mode returns a loaded sound; a non-blocking one returns a handle in state 1 that Update
// carries further. The handle is empty off the main thread or when the kit cannot open the sound.
SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subSoundIndex, uint32_t mode,
                                    uint32_t handleFlags, SampleClip* clip)
{
    MAIN_THREAD_ONLY("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, "
                     "SampleClip *)",
                     SoundHandle());
    SoundHandle::Instance* instance = nullptr;
    if (CreateKitSound(&instance, resource.m_Source.c_str(), mode, clip,
                       static_cast<unsigned int>(resource.m_Size),
                       static_cast<unsigned int>(resource.m_Offset)) != audiokit::kOk)
        return SoundHandle();
    SoundHandle::LoadState state = SoundHandle::kLoadStateBankOpening;
    if ((mode & audiokit::kModeNonBlocking) == 0)
    {
        instance->m_SubSoundIndex = subSoundIndex;
        instance->m_Sound = GetSubSound(instance->m_FSB, subSoundIndex);
        // With no subsound to use, the opened sound plays itself. With a bank of three and index
        // 1, both pointers stay set: m_FSB for the release, m_Sound for playing.
        if (instance->m_Sound == nullptr)
        {
            instance->m_Sound = instance->m_FSB;
            instance->m_FSB = nullptr;
        }
        state = SoundHandle::kLoadStateLoaded;
    }
    return IntegrateFMODSound(instance, resource, handleFlags, subSoundIndex, state);
}

// Files the instance under the given state: loaded ones go to m_Loaded, others to m_Pending, where
// Update polls them. The returned handle is the first reference, so dropping it unused disposes a
// loaded sound.
SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance,
                                             const StreamedResource& resource, uint32_t handleFlags,
                                             int subSoundIndex, SoundHandle::LoadState state)
{
    MAIN_THREAD_ONLY("SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance *, const "
                     "StreamedResource &, UInt32, int, SoundHandle::LoadState)",
                     SoundHandle());
    if (instance == nullptr)
        return SoundHandle();
    instance->m_HandleFlags = handleFlags;
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_LoadState = state;
    instance->m_Resource = resource;
    instance->m_Node.RemoveFromList();
    if (state == SoundHandle::kLoadStateLoaded)
        m_Loaded.push_back(instance->m_Node);
    else
        m_Pending.push_back(instance->m_Node);
    if (instance->m_Sound != nullptr)
        ApplyLoopPoints(instance->m_Clip, instance->m_Sound);
    return SoundHandle(instance);
}

// Shifts both ends of the loop by the priming samples, so that they are not heard on each repeat.
// A clip of 2 seconds at 44100 Hz loops from 2112 to 88200 + 2112 = 90312. The cast drops a
// fraction of a sample.
void SoundManager::ApplyLoopPoints(SampleClip* clip, audiokit::Sound* sound)
{
    if (clip == nullptr || sound == nullptr || clip->m_CompressionFormat != kCompressionFormatPrimed)
        return;
    const unsigned int end =
        static_cast<unsigned int>(clip->m_Length * static_cast<float>(clip->m_Frequency)) +
        kLoopPrimingSamples;
    SOUND_CHECK(
        sound->setLoopPoints(kLoopPrimingSamples, audiokit::kTimeUnitPCM, end, audiokit::kTimeUnitPCM));
}

// Takes over an instance whose kit sound is already open and plays that sound as a whole, hence
// the subsound index of -1 and the empty resource.
SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t handleFlags,
                                                 SampleClip* clip)
{
    MAIN_THREAD_ONLY("SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance *, UInt32, "
                     "SampleClip *)",
                     SoundHandle());
    if (instance == nullptr || (instance->m_FSB == nullptr && instance->m_Sound == nullptr))
        return SoundHandle();
    if (instance->m_Sound == nullptr)
        instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    instance->m_Clip = clip;
    return IntegrateFMODSound(instance, StreamedResource(), handleFlags, -1, SoundHandle::kLoadStateLoaded);
}

// On a kit failure the caller's handle is emptied, so it does not go on naming its former sound.
// Off the main thread the handle is left as it was.
audiokit::Result SoundManager::CreateSoundInternal(const char* name, uint32_t mode,
                                                   audiokit::CreateSoundExInfo* exinfo, SoundHandle& handle,
                                                   uint32_t handleFlags, SampleClip* clip)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundManager::CreateSoundInternal(const char *, FMOD_MODE, "
                     "FMOD_CREATESOUNDEXINFO *, SoundHandle &, UInt32, SampleClip *)",
                     audiokit::kErrInvalidParam);
    SoundHandle::Instance* instance = nullptr;
    const audiokit::Result result = CreateKitSound(&instance, name, mode, clip, 0, 0, exinfo);
    if (result != audiokit::kOk)
    {
        handle.Release();
        return result;
    }
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    handle = IntegrateFMODSound(instance, StreamedResource(), handleFlags, -1, SoundHandle::kLoadStateLoaded);
    return audiokit::kOk;
}

// Null covers a null sound, a failed count, a sound with no subsounds and an index the kit
// refuses. Callers read null as "play the sound itself", so a refused index is not logged.
audiokit::Sound* SoundManager::GetSubSound(audiokit::Sound* sound, int index)
{
    if (sound == nullptr)
        return nullptr;
    int numSubSounds = 0;
    if (!CheckKitCall(sound->getNumSubSounds(&numSubSounds), kSourcePath, __LINE__,
                      "sound->getNumSubSounds (&numSubSounds)") ||
        numSubSounds < 1)
        return nullptr;
    audiokit::Sound* subSound = nullptr;
    if (sound->getSubSound(index, &subSound) != audiokit::kOk)
        return nullptr;
    return subSound;
}

// Moves the instance to the disposed list and deletes nothing, since callers such as
// ReleaseIfNotReferenced are still running inside it. Handles keep seeing it until Update destroys
// it, and CreateChannel then refuses to play it. A second call does nothing.
void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    if (instance == nullptr || instance->m_Disposed)
        return;
    instance->m_Node.RemoveFromList();
    m_Disposed.push_back(instance->m_Node);
    instance->m_Disposed = true;
}

void SoundManager::DynamicUnload(SoundHandle::Instance* instance)
{
    MAIN_THREAD_ONLY("void SoundManager::DynamicUnload(SoundHandle::Instance *)", );
    if (instance == nullptr)
        return;
    WATCHDOG;
    // Disposes the neighbours first and the given instance last, as it anchors the loop. In a ring
    // of A, B and C, a call on A disposes B, then C, and then finds A linked to itself.
    while (instance->m_RingNext != instance)
    {
        watchdog.Check();
        instance->m_RingNext->Dispose();
    }
    instance->Dispose();
}

// Unlinking first keeps a clip on the list once, however often it is registered; a repeat moves it
// to the end.
void SoundManager::RegisterModifiedClip(SampleClip& clip)
{
    clip.m_ModifiedNode.RemoveFromList();
    m_ModifiedClips.push_back(clip.m_ModifiedNode);
}

void SoundManager::UnloadDynamicClip(SampleClip& clip)
{
    if (SoundHandle::Instance* instance = clip.m_Sound.Get())
        DynamicUnload(instance);
    clip.m_ModifiedNode.RemoveFromList();
}

// Puts the clips registered as modified back to their state outside play mode. Both branches must
// unlink the front clip, or the loop would stay on it until the watchdog ends the process.
void SoundManager::OnExitPlayMode()
{
    MAIN_THREAD_ONLY("void SoundManager::OnExitPlayMode()", );
    WATCHDOG;
    while (!m_ModifiedClips.empty())
    {
        watchdog.Check();
        SampleClip& clip = *m_ModifiedClips.front()->GetData();
        // Clips that preload, or whose data is not loaded, are read again from disk; the rest drop
        // their loaded data. Without a persistent manager the clip simply leaves the list.
        if (clip.m_PreloadAudioData || !clip.IsDataLoaded())
        {
            clip.m_ModifiedNode.RemoveFromList();
            if (PersistentManager* persistent = GetPersistentManagerPtr())
                persistent->ReloadFromDisk(clip);
        }
        else
        {
            clip.UnloadAudioData();
            clip.m_ModifiedNode.RemoveFromList();
        }
    }
}

// The global callback carries no object, so it acts on the installed manager and does nothing when
// there is none.
void SoundManager::OnExitPlayModeStatic()
{
    if (SoundManager* manager = GetSoundManager())
        manager->OnExitPlayMode();
}

void SoundManager::UpdateChannels()
{
    for (ListNode<SoundChannelInstance>* node = m_AllChannels.begin(); node != m_AllChannels.end();)
    {
        SoundChannelInstance* channel = node->GetData();
        // Advances before the update, so the walk goes on even if the channel leaves the list.
        node = node->GetNext();
        channel->Update();
    }
}

// Runs once when a pending sound has loaded, and moves the instance to its next list.
void SoundManager::StartWaitingChannels(SoundHandle::Instance& instance)
{
    bool anyWaiting = !instance.m_WaitingChannels.empty();
    bool allStopped = true;
    WATCHDOG;
    for (ListNode<SoundChannelInstance>* node = instance.m_WaitingChannels.begin();
         node != instance.m_WaitingChannels.end();)
    {
        watchdog.Check();
        SoundChannelInstance* channel = node->GetData();
        node = node->GetNext();
        if (channel->m_Stopped)
        {
            channel->m_WaitingNode.RemoveFromList();
            continue;
        }
        allStopped = false;
        bool keepWaiting = false;
        // A channel that did not start stays on the waiting list for whatever reason. The pass
        // over m_Loaded at the end of the same Update tries it again and then drops it unless the
        // kit defers it.
        if (instance.StartChannel(*channel, true, &keepWaiting))
            channel->m_WaitingNode.RemoveFromList();
    }
    instance.m_Node.RemoveFromList();
    // Channels had waited but all were stopped meanwhile, so the sound is disposed. One live
    // channel out of two is enough to keep it, and a sound nobody waited for is kept as well.
    if (anyWaiting && allStopped)
    {
        instance.m_Node.RemoveFromList();
        DisposeSound(&instance);
    }
    else
        m_Loaded.push_back(instance.m_Node);
}

void SoundManager::RetryDeferredChannels(SoundHandle::Instance& instance)
{
    WATCHDOG;
    for (ListNode<SoundChannelInstance>* node = instance.m_WaitingChannels.begin();
         node != instance.m_WaitingChannels.end();)
    {
        watchdog.Check();
        SoundChannelInstance* channel = node->GetData();
        node = node->GetNext();
        bool keepWaiting = false;
        // Leaves the waiting list when stopped, started or refused for good; a deferred channel
        // stays for the next update. The stopped test comes first so that such a channel is not
        // started.
        if (channel->m_Stopped || instance.StartChannel(*channel, true, &keepWaiting) || !keepWaiting)
            channel->m_WaitingNode.RemoveFromList();
    }
}

void SoundManager::DestroyInstance(SoundHandle::Instance* instance)
{
    ORVEX_DELETE(instance, kMemAudio);
}

// Channels go first, then pending, disposed and loaded sounds. The order lets a load that fails
// now be deleted in the same call, and lets a sound that has just loaded reach the retry pass. The
// counters are stored for the call as a whole.
void SoundManager::Update()
{
    MAIN_THREAD_ONLY("void SoundManager::Update()", );
    UpdateChannels();
    uint32_t pendingProcessed = 0;
    {
        WATCHDOG;
        for (ListNode<SoundHandle::Instance>* node = m_Pending.begin(); node != m_Pending.end();)
        {
            watchdog.Check();
            SoundHandle::Instance* instance = node->GetData();
            // The next node is taken first because the instance may move to another list below.
            node = node->GetNext();
            ++pendingProcessed;
            ++instance->m_UpdateCount;
            instance->UpdateLoadState();
            if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
                StartWaitingChannels(*instance);
            else if (instance->m_LoadState == SoundHandle::kLoadStateFailed)
                DisposeSound(instance);
        }
    }
    // A disposed sound whose load has not ended stays until it has: the kit
    // cannot release a sound it is still opening.
    uint32_t released = 0;
    uint32_t kept = 0;
    {
        WATCHDOG;
        for (ListNode<SoundHandle::Instance>* node = m_Disposed.begin(); node != m_Disposed.end();)
        {
            watchdog.Check();
            SoundHandle::Instance* instance = node->GetData();
            node = node->GetNext();
            // Disposed sounds are no longer on the pending list, so their load state has to be
            // polled here for them to reach an end and be deleted.
            instance->UpdateLoadState();
            if (instance->m_LoadState == SoundHandle::kLoadStateLoaded ||
                instance->m_LoadState == SoundHandle::kLoadStateFailed)
            {
                DestroyInstance(instance);
                ++released;
            }
            else
                ++kept;
        }
    }
    m_PendingProcessed = pendingProcessed;
    // Plays the kit deferred (result 54) on a loaded sound are tried again.
    uint32_t loaded = 0;
    for (ListNode<SoundHandle::Instance>* node = m_Loaded.begin(); node != m_Loaded.end();
         node = node->GetNext())
    {
        ++loaded;
        SoundHandle::Instance& instance = *node->GetData();
        if (!instance.m_WaitingChannels.empty())
            RetryDeferredChannels(instance);
    }
    m_LoadedCount = loaded;
    m_DisposedReleased = released;
    m_DisposedKept = kept;
}

// Blocks until the disposed list is empty. Both updates are needed on each pass: the manager's
// polls and deletes, the kit's lets its own work go on. A load that does not end in time makes the
// watchdog end the process.
void SoundManager::FlushDisposedSounds()
{
    MAIN_THREAD_ONLY("void SoundManager::FlushDisposedSounds()", );
    WATCHDOG;
    while (!m_Disposed.empty())
    {
        watchdog.Check();
        Update();
        SOUND_CHECK(m_System.update());
        if (!m_Disposed.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
