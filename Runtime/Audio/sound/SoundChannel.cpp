/*
 * Gives a playing sound a main-thread object that collects its parameters before the kit has a
 * channel for it and passes them on once one exists. Setters store the value in the parameter
 * buffer, then either mark it as pending or send it straight to the kit channel. SetFMODChannel
 * attaches that channel, registers the end callback and replays the pending marks, followed by
 * volume, pitch and pause state. When the kit reports the channel's end, the callback deletes the
 * instance, and its destructor tells the owning AudioSource and clears the weak record.
 * SoundChannel handles hold references to that record, not to the instance, so they don't prolong
 * its life.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include <algorithm>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
constexpr const char* kSourcePath = "Runtime/Audio/sound/SoundChannel";
// When set, this function is called in place of AudioSource::OnChannelStopped; null selects the
// direct call. It is one pointer for the whole process, with no lock around it.
SoundChannelInstance::OwnerChannelStoppedFunction s_OwnerChannelStopped = nullptr;
// The loop modes under the names the call texts use.
constexpr uint32_t FMOD_LOOP_NORMAL = audiokit::kModeLoopNormal;
constexpr uint32_t FMOD_LOOP_OFF = audiokit::kModeLoopOff;
// The check macros turn their argument into text as it is spelled, so a failed seek is logged with
// FMOD_TIMEUNIT_PCM and not with the kit's own constant name.
constexpr audiokit::TimeUnit FMOD_TIMEUNIT_PCM = audiokit::kTimeUnitPCM;
constexpr audiokit::TimeUnit FMOD_TIMEUNIT_MS = audiokit::kTimeUnitMs;
// These values also index the delay arrays and shift the delay marks in Apply, so they must stay
// within the 0 to 3 that setDelay accepts.
constexpr audiokit::DelayType FMOD_DELAYTYPE_DSPCLOCK_START = audiokit::kDelayDSPClockStart;
constexpr audiokit::DelayType FMOD_DELAYTYPE_DSPCLOCK_END = audiokit::kDelayDSPClockEnd;
constexpr audiokit::DelayType FMOD_DELAYTYPE_DSPCLOCK_PAUSE = audiokit::kDelayDSPClockPause;

// The kit's end-of-channel callback, which knows only the end type.
audiokit::Result OnKitChannelEnd(audiokit::Channel* channel)
{
    // Passes type 0 because that is the one type for which FMODChannelCallback ends the instance.
    return SoundChannelInstance::FMODChannelCallback(channel, 0, nullptr, nullptr);
}
// Being a function, it evaluates the kit call once and can both log a failure and return the same
// result, so CHANNEL_RESULT works inside a return or a comparison.
audiokit::Result CheckedResult(audiokit::Result result, int line, const char* callText)
{
    CheckKitCall(result, kSourcePath, line, callText);
    return result;
}
} // namespace

// The logged text is the argument exactly as written. The names of local variables at the call
// sites, such as mixVolume or panlevel, are therefore part of the message, and renaming one
// changes the log.
#define CHANNEL_CHECK(call) CheckKitCall((call), kSourcePath, __LINE__, #call)
// The same, handing the kit's result back.
#define CHANNEL_RESULT(call) CheckedResult((call), __LINE__, #call)
// Every operation names itself by its signature text; off the main thread it
// does nothing.
#define MAIN_THREAD_ONLY(signature, result)                                                                  \
    if (!CheckMainThread(signature))                                                                         \
    return result

// Logs a failure as path(line) : Error executing call (reason). The result is false on every path
// and says nothing about which error occurred.
bool ReportFailedKitCall(audiokit::Result result, const char* sourcePath, int line, const char* callText)
{
    const EngineString message = FormatString("%s(%d) : Error executing %s (%s)", sourcePath, line, callText,
                                              audiokit::ErrorText(result));
    ReportLogMessage(message.c_str(), 0, "", 16, kLogModeError, 0);
    return false;
}

// Only reports and answers; it doesn't stop the caller. MAIN_THREAD_ONLY adds the early return,
// while the instance's constructor and destructor ignore the answer and run to their end.
bool CheckMainThread(const char* signature)
{
    if (Thread::IsMainThread())
        return true;
    ErrorString(FormatString("Function %s may only be called from main thread!", signature).c_str());
    return false;
}

// ---------------------------------------------------------------------------
// The parameter buffer.

void SoundChannelInstance::ParameterBuffer::Mark3D(uint16_t bits, bool hasChannel)
{
    if (hasChannel)
    {
        // With a kit channel the caller sends the value at once, so an older pending mark is
        // dropped; otherwise a later replay would send the value a second time.
        pending3D = static_cast<uint16_t>(pending3D & ~bits);
        return;
    }
    pending3D = static_cast<uint16_t>(pending3D | bits);
    // The general flag exists only in the pending word. Without setting it here, a buffer holding
    // nothing but 3D marks would make Apply return at its first test.
    pending = static_cast<uint16_t>(pending | kAnyPending);
}

void SoundChannelInstance::ParameterBuffer::Mark(uint16_t bits, bool hasChannel)
{
    if (hasChannel)
    {
        // The general flag stays set even when this clears the last mark. Apply then finds nothing
        // to take and merely clears the flag.
        pending = static_cast<uint16_t>(pending & ~bits);
        return;
    }
    pending = static_cast<uint16_t>(pending | bits | kAnyPending);
}

// Replays the marked values to a newly attached channel. Marks are cleared before their kit calls,
// so a second Apply doesn't send the same values again. With a null channel nothing is cleared and
// the marks keep waiting.
void SoundChannelInstance::ParameterBuffer::Apply(audiokit::Channel* channel)
{
    if ((pending & kAnyPending) == 0 || channel == nullptr)
        return;
    pending = static_cast<uint16_t>(pending & ~kAnyPending);
    // Answers whether at least one of the given bits was set and clears all of them, so a pair of
    // marks can be consumed in one step.
    auto take = [this](uint16_t bits)
    {
        const bool set = (pending & bits) != 0;
        pending = static_cast<uint16_t>(pending & ~bits);
        return set;
    };
    // One kit call may carry several values, so the bit that decides is given apart from the bits
    // to clear. For the distances, k3DMinDist decides and both distance marks go, since
    // set3DMinMaxDistance marks them together.
    auto take3D = [this](uint16_t test, uint16_t bits)
    {
        const bool set = (pending3D & test) != 0;
        if (set)
            pending3D = static_cast<uint16_t>(pending3D & ~bits);
        return set;
    };
    if (take(kMute))
        CHANNEL_CHECK(channel->setMute(mute));
    if (take3D(k3DCallback, k3DCallback))
        CHANNEL_CHECK(channel->setCallback(callback));
    if (take(kLoop))
        channel->setMode(loop ? audiokit::kModeLoopNormal : audiokit::kModeLoopOff);
    if (take(kPositionPCM))
        CHANNEL_CHECK(channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM));
    // This runs after the sample position, so with both marks set the millisecond position would
    // win. That is why SetPositionPCM removes the millisecond mark when it stores a newer
    // position.
    if (take(kPositionMs))
        CHANNEL_CHECK(channel->setPosition(position_ms, FMOD_TIMEUNIT_MS));
    if (take3D(k3DGroup, k3DGroup))
        CHANNEL_CHECK(channel->setChannelGroup(group));
    if (take(kPriority))
        CHANNEL_CHECK(channel->setPriority(priority));
    if (take(kReverbProperties))
        CHANNEL_CHECK(channel->setReverbProperties(&reverbproperties));
    // Delay kind 0 is never replayed.
    if ((pending & (kDelayHi << FMOD_DELAYTYPE_DSPCLOCK_START)) != 0)
    {
        // The marks of a delay kind are the base marks shifted left by the kind. setDelay sets the
        // high and low marks together, so testing the high one is enough, and both are cleared
        // because one kit call sends both halves.
        take(static_cast<uint16_t>((kDelayHi | kDelayLo) << FMOD_DELAYTYPE_DSPCLOCK_START));
        CHANNEL_CHECK(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START],
                                        delaylo[FMOD_DELAYTYPE_DSPCLOCK_START]));
    }
    if ((pending & (kDelayHi << FMOD_DELAYTYPE_DSPCLOCK_END)) != 0)
    {
        take(static_cast<uint16_t>((kDelayHi | kDelayLo) << FMOD_DELAYTYPE_DSPCLOCK_END));
        CHANNEL_CHECK(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END],
                                        delaylo[FMOD_DELAYTYPE_DSPCLOCK_END]));
    }
    if ((pending & (kDelayHi << FMOD_DELAYTYPE_DSPCLOCK_PAUSE)) != 0)
    {
        take(static_cast<uint16_t>((kDelayHi | kDelayLo) << FMOD_DELAYTYPE_DSPCLOCK_PAUSE));
        CHANNEL_CHECK(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE],
                                        delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE]));
    }
    if (take(kPan))
        CHANNEL_CHECK(channel->setPan(pan));
    if (take3D(k3DPos, k3DPos | k3DVel))
        CHANNEL_CHECK(channel->set3DAttributes(&pos, &vel));
    if (take3D(k3DOrientation, k3DOrientation))
        CHANNEL_CHECK(channel->set3DConeOrientation(&orientation));
    if (take3D(k3DInsideConeAngle, k3DInsideConeAngle | k3DOutsideConeAngle | k3DOutsideVolume))
        CHANNEL_CHECK(channel->set3DConeSettings(insideconeangle, outsideconeangle, outsidevolume));
    if (take3D(k3DDopplerLevel, k3DDopplerLevel))
        CHANNEL_CHECK(channel->set3DDopplerLevel(dopplerlevel));
    if (take3D(k3DMinDist, k3DMinDist | k3DMaxDist))
        CHANNEL_CHECK(channel->set3DMinMaxDistance(minDist, maxDist));
    if (take3D(k3DPanLevel, k3DPanLevel))
        CHANNEL_CHECK(channel->set3DPanLevel(panlevel));
    if (take3D(k3DSpread, k3DSpread))
        CHANNEL_CHECK(channel->set3DSpread(spread));
}

// ---------------------------------------------------------------------------
// The instance.

void SoundChannelInstance::SetOwnerChannelStoppedFunction(OwnerChannelStoppedFunction function)
{
    s_OwnerChannelStopped = function;
}

// The user data pairs a type tag with this pointer, which is how the end callback gets from a kit
// channel back to the instance. The base frequency of 1 is a placeholder until SetFMODChannel
// reads the channel's own.
SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused)
    : m_Volume(1.0f), m_OneShotVolume(1.0f), m_Pitch(1.0f), m_BaseFrequency(1.0f), m_Paused(paused),
      m_Owner(nullptr), m_Flags(0), m_UserData{GetSoundChannelUserDataTag(), this}, m_FMODChannel(nullptr),
      m_SoundHandle(sound), m_SoundNode(this), m_WaitingNode(this), m_ManagerNode(this), m_Stopped(false),
      m_WeakRecord(ORVEX_NEW(WeakPtr<SoundChannelInstance>::SharedData, kMemAudio)(kMemAudio, this))
{
    CheckMainThread("SoundChannelInstance::SoundChannelInstance(SoundHandle, bool)");
    // Without a sound manager the instance is still complete but belongs to no manager list; the
    // destructor removes the nodes in either case.
    if (SoundManager* manager = GetSoundManager())
        manager->GetChannelList().push_back(m_ManagerNode);
}

SoundChannelInstance::~SoundChannelInstance()
{
    CheckMainThread("virtual SoundChannelInstance::~SoundChannelInstance()");
    // The owner is told first, while the weak record it receives still refers to this instance.
    // Clearing the record earlier would hand the owner a reference that leads nowhere.
    NotifyOwnerStopped();
    m_SoundNode.RemoveFromList();
    m_WaitingNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    // SoundChannel handles may still hold references, so the record can outlive the instance. It
    // must lose its pointer before this reference is given up, or those handles would reach freed
    // memory.
    m_WeakRecord->Clear();
    m_WeakRecord->Release();
    m_WeakRecord = nullptr;
    m_SoundHandle.Release();
}

void SoundChannelInstance::DetachOwner()
{
    // The owner is cleared before the kit call below. In the other order, a mixer block starting
    // in between could still see the old owner.
    m_Owner.store(nullptr);
    // Every kit call waits for the mixer's block in progress.
    if (m_FMODChannel != nullptr)
    {
        // The value read is thrown away; the call is made for its wait. Once it returns, a block
        // that was under way when the owner was cleared is over. Removing it as an unused read
        // would lose that guarantee.
        void* userData = nullptr;
        m_FMODChannel->getUserData(&userData);
    }
}

void SoundChannelInstance::NotifyOwnerStopped()
{
    // The exchange makes this a one-time notice: whoever takes the pointer out sends it, and later
    // calls find null. Stop on a waiting sound therefore notifies here, and the destructor doesn't
    // repeat it.
    AudioSource* owner = m_Owner.exchange(nullptr);
    if (owner == nullptr)
        return;
    if (s_OwnerChannelStopped != nullptr)
        s_OwnerChannelStopped(owner, m_WeakRecord);
    else
        owner->OnChannelStopped(m_WeakRecord);
}

// Attaches a kit channel and brings it up to date. Null only detaches: the buffer keeps its
// contents, and later setters mark their values as pending again.
void SoundChannelInstance::SetFMODChannel(audiokit::Channel* fmodchannel)
{
    MAIN_THREAD_ONLY("void SoundChannelInstance::SetFMODChannel(FMOD::Channel *)", );
    m_FMODChannel = fmodchannel;
    if (fmodchannel == nullptr)
        return;
    // The user data goes in before the callback, so an end reported right after registration
    // already finds its instance. The kit receives a pointer into this object, which is why the
    // end callback clears it before deletion.
    CHANNEL_CHECK(fmodchannel->setUserData(&m_UserData));
    // The text is written by hand here, so a failure names FMODChannelCallback and not the small
    // adapter that is actually registered.
    CheckKitCall(fmodchannel->setCallback(&OnKitChannelEnd), kSourcePath, __LINE__,
                 "fmodchannel->setCallback(FMODChannelCallback)");
    // Must come before the replay, because UpdatePitch multiplies by this frequency; with the
    // initial 1, a pitch of 1 would ask for 1 Hz.
    CHANNEL_CHECK(fmodchannel->getFrequency(&m_BaseFrequency));
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    MAIN_THREAD_ONLY("void SoundChannelInstance::ApplyBufferedParameters()", );
    if (m_FMODChannel == nullptr)
        return;
    // Volume, pitch and pause have no marks in the buffer; they live in members and are sent
    // whenever this runs. Pause goes last, so a channel handed over in the paused state isn't
    // released before its other parameters are in place.
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

// The public setters check the thread and leave the work to a Write counterpart where one exists.
// ApplySpatialFrame checks once and calls the Write forms directly, so these must be reached from
// the main thread only.
audiokit::Result SoundChannelInstance::set3DAttributes(const audiokit::Vector* position,
                                                       const audiokit::Vector* velocity)
{
    MAIN_THREAD_ONLY(
        "FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR *, const FMOD_VECTOR *)",
        audiokit::kOk);
    return Write3DAttributes(position, velocity);
}

audiokit::Result SoundChannelInstance::Write3DAttributes(const audiokit::Vector* position,
                                                         const audiokit::Vector* velocity)
{
    const bool hasChannel = m_FMODChannel != nullptr;
    // A null vector leaves the buffered value and its mark as they were, so position and velocity
    // can be updated separately. With a kit channel the null is passed on unchanged.
    if (position != nullptr)
    {
        m_Buffer.pos = *position;
        m_Buffer.Mark3D(ParameterBuffer::k3DPos, hasChannel);
    }
    if (velocity != nullptr)
    {
        m_Buffer.vel = *velocity;
        m_Buffer.Mark3D(ParameterBuffer::k3DVel, hasChannel);
    }
    if (!hasChannel)
        return audiokit::kOk;
    const audiokit::Vector* pos = position;
    const audiokit::Vector* vel = velocity;
    return CHANNEL_RESULT(m_FMODChannel->set3DAttributes(pos, vel));
}

// Shows the pattern of the plain setters: store, mark, then return or send. Without a kit channel,
// kOk means the value was buffered, not that the kit has accepted it.
audiokit::Result SoundChannelInstance::set3DDopplerLevel(float level)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float)", audiokit::kOk);
    m_Buffer.dopplerlevel = level;
    m_Buffer.Mark3D(ParameterBuffer::k3DDopplerLevel, m_FMODChannel != nullptr);
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    const float dopplerlevel = level;
    return CHANNEL_RESULT(m_FMODChannel->set3DDopplerLevel(dopplerlevel));
}

audiokit::Result SoundChannelInstance::set3DMinMaxDistance(float minimum, float maximum)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float, float)", audiokit::kOk);
    m_Buffer.minDist = minimum;
    m_Buffer.maxDist = maximum;
    m_Buffer.Mark3D(ParameterBuffer::k3DMinDist | ParameterBuffer::k3DMaxDist, m_FMODChannel != nullptr);
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    // Raises a negative minimum to 0, then lifts the maximum to at least that minimum: (-1, -5) is
    // sent as (0, 0), and (10, 4) as (10, 10). The second line relies on the corrected minimum, so
    // the order matters.
    const float minDist = std::max(minimum, 0.0f);
    const float maxDist = std::max(maximum, minDist);
    return CHANNEL_RESULT(m_FMODChannel->set3DMinMaxDistance(minDist, maxDist));
}

audiokit::Result SoundChannelInstance::set3DPanLevel(float level)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::set3DPanLevel(float)", audiokit::kOk);
    return Write3DPanLevel(level);
}

audiokit::Result SoundChannelInstance::Write3DPanLevel(float level)
{
    m_Buffer.panlevel = level;
    m_Buffer.Mark3D(ParameterBuffer::k3DPanLevel, m_FMODChannel != nullptr);
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    // The kit gets the level limited to 0 through 1, so 1.3 is sent as 1; the buffer keeps the
    // value as given.
    const float panlevel = std::clamp(level, 0.0f, 1.0f);
    return CHANNEL_RESULT(m_FMODChannel->set3DPanLevel(panlevel));
}

audiokit::Result SoundChannelInstance::set3DSpread(float angle)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::set3DSpread(float)", audiokit::kOk);
    return Write3DSpread(angle);
}

audiokit::Result SoundChannelInstance::Write3DSpread(float angle)
{
    m_Buffer.spread = angle;
    m_Buffer.Mark3D(ParameterBuffer::k3DSpread, m_FMODChannel != nullptr);
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    // Limits the angle in degrees to one full turn: 400 is sent as 360, and -20 as 0.
    const float spread = std::clamp(angle, 0.0f, 360.0f);
    return CHANNEL_RESULT(m_FMODChannel->set3DSpread(spread));
}

audiokit::Result SoundChannelInstance::setChannelGroup(audiokit::ChannelGroup* channelGroup)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup *)",
                     audiokit::kOk);
    // The buffer keeps the bare pointer and takes no ownership, so a group set before the kit
    // channel exists must stay alive until the replay. Its mark sits in the 3D word although it
    // isn't a spatial value.
    m_Buffer.group = channelGroup;
    m_Buffer.Mark3D(ParameterBuffer::k3DGroup, m_FMODChannel != nullptr);
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    audiokit::ChannelGroup* group = channelGroup;
    return CHANNEL_RESULT(m_FMODChannel->setChannelGroup(group));
}

audiokit::Result SoundChannelInstance::setDelay(audiokit::DelayType delaytype, unsigned int high,
                                                unsigned int low)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE, unsigned int, unsigned int)",
                     audiokit::kOk);
    const int kind = static_cast<int>(delaytype);
    // The kind is both the index into the four-entry range of the delay arrays and the shift for
    // the marks, so it is checked before either use. Kind 2, for example, writes entry 2 and marks
    // the base bits shifted left by 2.
    if (kind < 0 || kind > 3)
        return audiokit::kErrInvalidParam;
    m_Buffer.delayhi[kind] = high;
    m_Buffer.delaylo[kind] = low;
    m_Buffer.Mark(static_cast<uint16_t>((ParameterBuffer::kDelayHi | ParameterBuffer::kDelayLo) << kind),
                  m_FMODChannel != nullptr);
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    const unsigned int delayhi = high;
    const unsigned int delaylo = low;
    return CHANNEL_RESULT(m_FMODChannel->setDelay(delaytype, delayhi, delaylo));
}

// Answers from the buffer and never asks the kit, so it returns what setDelay last stored, with or
// without a kit channel. Either output may be null, and that half is then skipped.
audiokit::Result SoundChannelInstance::getDelay(audiokit::DelayType delaytype, unsigned int* high,
                                                unsigned int* low)
{
    MAIN_THREAD_ONLY(
        "FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE, unsigned int *, unsigned int *)",
        audiokit::kOk);
    const int kind = static_cast<int>(delaytype);
    if (kind < 0 || kind > 3)
        return audiokit::kErrInvalidParam;
    if (high != nullptr)
        *high = m_Buffer.delayhi[kind];
    if (low != nullptr)
        *low = m_Buffer.delaylo[kind];
    return audiokit::kOk;
}

audiokit::Result SoundChannelInstance::setMute(bool value)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::setMute(bool)", audiokit::kOk);
    m_Buffer.mute = value;
    m_Buffer.Mark(ParameterBuffer::kMute, m_FMODChannel != nullptr);
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    const bool mute = value;
    return CHANNEL_RESULT(m_FMODChannel->setMute(mute));
}

audiokit::Result SoundChannelInstance::setPan(float value)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::setPan(float)", audiokit::kOk);
    return WritePan(value);
}

audiokit::Result SoundChannelInstance::WritePan(float value)
{
    m_Buffer.pan = value;
    m_Buffer.Mark(ParameterBuffer::kPan, m_FMODChannel != nullptr);
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    const float pan = value;
    return CHANNEL_RESULT(m_FMODChannel->setPan(pan));
}

audiokit::Result SoundChannelInstance::setPriority(int value)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::setPriority(int)", audiokit::kOk);
    m_Buffer.priority = value;
    m_Buffer.Mark(ParameterBuffer::kPriority, m_FMODChannel != nullptr);
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    const int priority = value;
    return CHANNEL_RESULT(m_FMODChannel->setPriority(priority));
}

audiokit::Result
SoundChannelInstance::setReverbProperties(const audiokit::ReverbChannelProperties* properties)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::setReverbProperties(FMOD_REVERB_CHANNELPROPERTIES *)",
                     audiokit::kOk);
    return WriteReverbProperties(properties);
}

audiokit::Result
SoundChannelInstance::WriteReverbProperties(const audiokit::ReverbChannelProperties* properties)
{
    if (properties != nullptr)
        m_Buffer.reverbproperties = *properties;
    m_Buffer.Mark(ParameterBuffer::kReverbProperties, m_FMODChannel != nullptr);
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    const audiokit::ReverbChannelProperties* reverbproperties = properties;
    return CHANNEL_RESULT(m_FMODChannel->setReverbProperties(reverbproperties));
}

audiokit::Result SoundChannelInstance::getReverbProperties(audiokit::ReverbChannelProperties* properties)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES *)",
                     audiokit::kOk);
    return ReadReverbProperties(properties);
}

// The buffered properties are copied out first and the kit's answer is then read over them.
// Without a kit channel the buffered copy is the answer.
audiokit::Result SoundChannelInstance::ReadReverbProperties(audiokit::ReverbChannelProperties* properties)
{
    if (properties == nullptr)
        return audiokit::kErrInvalidParam;
    *properties = m_Buffer.reverbproperties;
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    audiokit::ReverbChannelProperties* reverbproperties = properties;
    return CHANNEL_RESULT(m_FMODChannel->getReverbProperties(reverbproperties));
}

audiokit::Result SoundChannelInstance::SetPositionPCM(unsigned int samples)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int)", audiokit::kOk);
    m_Buffer.position_pcm = samples;
    // A newer sample position replaces a pending one in milliseconds.
    m_Buffer.pending = static_cast<uint16_t>(m_Buffer.pending & ~ParameterBuffer::kPositionMs);
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.Mark(ParameterBuffer::kPositionPCM, false);
        return audiokit::kOk;
    }
    // Called without the check macro because a connection that isn't ready is an expected answer
    // here and shouldn't be logged. Other results go through the check further down.
    const audiokit::Result result = m_FMODChannel->setPosition(samples, audiokit::kTimeUnitPCM);
    // In this branch the mark is set by passing false even though a kit channel exists; passing
    // true would clear it, and Update would have nothing to retry. The caller still sees the
    // error, although the position is kept.
    if (result == audiokit::kErrNotReadyConnection)
    {
        // Retried by Update until the kit takes it.
        m_Buffer.Mark(ParameterBuffer::kPositionPCM, false);
        return result;
    }
    m_Buffer.Mark(ParameterBuffer::kPositionPCM, true);
    CHANNEL_CHECK(result);
    return result;
}

audiokit::Result SoundChannelInstance::SetLoop(bool value)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::SetLoop(bool)", audiokit::kOk);
    m_Buffer.loop = value;
    m_Buffer.Mark(ParameterBuffer::kLoop, m_FMODChannel != nullptr);
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    const bool loop = value;
    return CHANNEL_RESULT(m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF));
}

audiokit::Result SoundChannelInstance::isPlaying(bool* playing)
{
    MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::isPlaying(bool *)", audiokit::kOk);
    return ReadIsPlaying(playing);
}

// Without a kit channel the answer is false, so a sound still waiting for one counts as not
// playing. The output pointer is written without a test and must not be null.
audiokit::Result SoundChannelInstance::ReadIsPlaying(bool* playing)
{
    if (m_FMODChannel == nullptr)
    {
        *playing = false;
        return audiokit::kOk;
    }
    return CHANNEL_RESULT(m_FMODChannel->isPlaying(playing));
}

// Applies one frame of spatial values by one of three routes: the self-reporting public operations
// off the main thread, SendSpatialFrame with a kit channel, or the buffer alone. On the main
// thread, kErrInvalidHandle can come only from the route with a kit channel.
audiokit::Result SoundChannelInstance::ApplySpatialFrame(const SpatialFrame& frame)
{
    if (!Thread::IsMainThread())
    {
        // Off the main thread every operation reports itself, as it does alone.
        bool playing = false;
        if (isPlaying(&playing) == audiokit::kErrInvalidHandle)
            return audiokit::kErrInvalidHandle;
        set3DAttributes(&frame.position, &frame.velocity);
        set3DPanLevel(frame.panLevel);
        set3DSpread(frame.spread);
        setPan(frame.pan);
        audiokit::ReverbChannelProperties props;
        getReverbProperties(&props);
        props.Room = frame.reverbRoom;
        setReverbProperties(&props);
        if (frame.sendVolume)
        {
            m_Volume = frame.volume;
            UpdateVolume();
        }
        return audiokit::kOk;
    }
    if (m_FMODChannel != nullptr)
        return SendSpatialFrame(frame);
    // Everything waits in the buffer for a kit channel.
    Write3DAttributes(&frame.position, &frame.velocity);
    Write3DPanLevel(frame.panLevel);
    Write3DSpread(frame.spread);
    WritePan(frame.pan);
    audiokit::ReverbChannelProperties props;
    // Reads the properties, changes Room and writes them back, so the remaining reverb fields keep
    // their buffered values.
    ReadReverbProperties(&props);
    props.Room = frame.reverbRoom;
    WriteReverbProperties(&props);
    // Storing the volume is enough here, since attaching a kit channel later sends it through
    // UpdateVolume.
    if (frame.sendVolume)
        m_Volume = frame.volume;
    return audiokit::kOk;
}

// Expects the main thread and a kit channel, both established by ApplySpatialFrame and not tested
// again here. Failures after the first call are logged but don't change the result, which is then
// kOk.
audiokit::Result SoundChannelInstance::SendSpatialFrame(const SpatialFrame& frame)
{
    // The Write and Read operations' steps with a kit channel, in their
    // order: nothing here can take the kit channel away, and no kit call
    // reads the buffer, so the buffer is written and its marks cleared at
    // once, and the calls and their checks follow as each makes them.
    bool isPlayingResult = false;
    bool* playing = &isPlayingResult;
    // An invalid handle ends the frame before the buffer is touched, so the buffered values and
    // marks stay as they were. Any other error is only logged, and the frame goes on.
    if (CHANNEL_RESULT(m_FMODChannel->isPlaying(playing)) == audiokit::kErrInvalidHandle)
        return audiokit::kErrInvalidHandle;
    m_Buffer.pos = frame.position;
    m_Buffer.vel = frame.velocity;
    m_Buffer.panlevel = frame.panLevel;
    m_Buffer.spread = frame.spread;
    m_Buffer.pan = frame.pan;
    // The marks of the values sent below are cleared, so an older pending value can't be replayed
    // over this frame. Marks for anything else, such as a position waiting for its retry, must
    // survive, hence the masks.
    m_Buffer.pending3D = static_cast<uint16_t>(m_Buffer.pending3D &
                                               ~(ParameterBuffer::k3DPos | ParameterBuffer::k3DVel |
                                                 ParameterBuffer::k3DPanLevel | ParameterBuffer::k3DSpread));
    m_Buffer.pending = static_cast<uint16_t>(m_Buffer.pending &
                                             ~(ParameterBuffer::kPan | ParameterBuffer::kReverbProperties));
    {
        const audiokit::Vector* pos = &frame.position;
        const audiokit::Vector* vel = &frame.velocity;
        CHANNEL_RESULT(m_FMODChannel->set3DAttributes(pos, vel));
    }
    {
        const float panlevel = std::clamp(frame.panLevel, 0.0f, 1.0f);
        CHANNEL_RESULT(m_FMODChannel->set3DPanLevel(panlevel));
    }
    {
        const float spread = std::clamp(frame.spread, 0.0f, 360.0f);
        CHANNEL_RESULT(m_FMODChannel->set3DSpread(spread));
    }
    {
        const float pan = frame.pan;
        CHANNEL_RESULT(m_FMODChannel->setPan(pan));
    }
    audiokit::ReverbChannelProperties props;
    {
        audiokit::ReverbChannelProperties* reverbproperties = &props;
        // A refused read leaves the buffered properties, as ReadReverbProperties does.
        if (CHANNEL_RESULT(m_FMODChannel->getReverbProperties(reverbproperties)) != audiokit::kOk)
            props = m_Buffer.reverbproperties;
    }
    props.Room = frame.reverbRoom;
    // Stores the merged properties, so the buffer holds the kit's current fields along with the
    // new Room and serves as the fallback if a later read is refused.
    m_Buffer.reverbproperties = props;
    {
        const audiokit::ReverbChannelProperties* reverbproperties = &props;
        CHANNEL_RESULT(m_FMODChannel->setReverbProperties(reverbproperties));
    }
    // Without this flag the frame's volume is ignored, and both m_Volume and the kit's volume keep
    // their last value.
    if (frame.sendVolume)
    {
        m_Volume = frame.volume;
        WriteVolume();
    }
    return audiokit::kOk;
}

void SoundChannelInstance::UpdateVolume()
{
    MAIN_THREAD_ONLY("void SoundChannelInstance::UpdateVolume()", );
    if (m_FMODChannel == nullptr)
        return;
    WriteVolume();
}

// Needs a kit channel; UpdateVolume and SendSpatialFrame make sure of it before calling. The
// one-shot factor counts only under its flag: 0.5 with a one-shot volume of 0.8 gives 0.4 when
// flagged and 0.5 otherwise.
void SoundChannelInstance::WriteVolume()
{
    float mixVolume = m_Volume;
    if ((m_Flags & kFlagOneShot) != 0)
        mixVolume *= m_OneShotVolume;
    CHANNEL_CHECK(m_FMODChannel->setVolume(mixVolume));
}

void SoundChannelInstance::UpdatePitch()
{
    MAIN_THREAD_ONLY("void SoundChannelInstance::UpdatePitch()", );
    if (m_FMODChannel == nullptr)
        return;
    // Pitch scales the frequency read when the channel was attached, not the current one, so
    // repeated calls don't accumulate: a base of 44100 and a pitch of 1.5 give 66150 each time.
    CHANNEL_CHECK(m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency));
}

void SoundChannelInstance::UpdatePauseState()
{
    MAIN_THREAD_ONLY("void SoundChannelInstance::UpdatePauseState()", );
    if (m_FMODChannel == nullptr)
        return;
    const bool paused = m_Paused;
    CHANNEL_CHECK(m_FMODChannel->setPaused(paused));
}

void SoundChannelInstance::Stop()
{
    MAIN_THREAD_ONLY("void SoundChannelInstance::Stop()", );
    // A sound still in the waiting list has no end callback to rely on, so its owner is told here.
    // The instance isn't deleted in this branch; it is only flagged as stopped.
    if (m_WaitingNode.IsInList())
    {
        // The sound manager will never start it.
        NotifyOwnerStopped();
        m_Stopped = true;
    }
    // Keep this as the last step. If the kit reports the end from within the call,
    // FMODChannelCallback deletes this instance, and no member may be touched afterwards.
    if (m_FMODChannel != nullptr)
        CHANNEL_CHECK(m_FMODChannel->stop());
}

// Retries positions the kit hasn't taken yet. A mark is cleared only on kOk, so after a refusal
// the same position is tried again at the next call, without a log entry.
void SoundChannelInstance::Update()
{
    MAIN_THREAD_ONLY("void SoundChannelInstance::Update()", );
    if (m_FMODChannel == nullptr)
        return;
    if ((m_Buffer.pending & ParameterBuffer::kPositionPCM) != 0 &&
        m_FMODChannel->setPosition(m_Buffer.position_pcm, audiokit::kTimeUnitPCM) == audiokit::kOk)
        m_Buffer.pending = static_cast<uint16_t>(m_Buffer.pending & ~ParameterBuffer::kPositionPCM);
    if ((m_Buffer.pending & ParameterBuffer::kPositionMs) != 0 &&
        m_FMODChannel->setPosition(m_Buffer.position_ms, audiokit::kTimeUnitMs) == audiokit::kOk)
        m_Buffer.pending = static_cast<uint16_t>(m_Buffer.pending & ~ParameterBuffer::kPositionMs);
}

// Ends the life of an instance: the kit's end report leads to its deletion here, so raw instance
// pointers must not be kept across it. A channel without user data, or whose data doesn't yield an
// instance, is left alone.
audiokit::Result SoundChannelInstance::FMODChannelCallback(audiokit::Channel* fmodchannel, int type, void*,
                                                           void*)
{
    MAIN_THREAD_ONLY("static FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL *, "
                     "FMOD_CHANNEL_CALLBACKTYPE, void *, void *)",
                     audiokit::kOk);
    if (fmodchannel == nullptr)
        return audiokit::kOk;
    SoundUserData* userData = nullptr;
    CheckKitCall(fmodchannel->getUserData((void**)&userData), kSourcePath, __LINE__,
                 "fmodchannel->getUserData ((void**)&userData)");
    if (userData == nullptr || type != 0)
        return audiokit::kOk;
    SoundChannelInstance* instance =
        static_cast<SoundChannelInstance*>(ReadSoundUserData(userData, GetSoundChannelUserDataTag()));
    if (instance == nullptr)
        return audiokit::kOk;
    // The user data is a member of the instance about to be deleted, so the kit must let go of it
    // first or it would keep a pointer to freed memory.
    CHANNEL_CHECK(fmodchannel->setUserData(NULL));
    // Cleared before deletion, so code that the destructor runs, including the owner's stop
    // handler, can't make calls on the ended channel through this instance.
    instance->m_FMODChannel = nullptr;
    ORVEX_DELETE(instance, kMemAudio);
    return audiokit::kOk;
}

// ---------------------------------------------------------------------------
// The weak reference.

SoundChannel::SoundChannel(WeakPtr<SoundChannelInstance>::SharedData* record) : m_Record(record)
{
    // A null record is allowed and makes an empty handle. Otherwise the handle takes a reference
    // of its own, which its destructor gives back.
    if (m_Record != nullptr)
        m_Record->AddRef();
}

SoundChannel::SoundChannel(const SoundChannel& other) : m_Record(other.m_Record)
{
    if (m_Record != nullptr)
        m_Record->AddRef();
}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    if (this == &other)
        return *this;
    // The new reference is taken before the old one is given up. When two handles share a record
    // with a count of 2, it goes to 3 and back to 2, never below its starting value.
    if (other.m_Record != nullptr)
        other.m_Record->AddRef();
    if (m_Record != nullptr)
        m_Record->Release();
    m_Record = other.m_Record;
    return *this;
}

SoundChannel::~SoundChannel()
{
    if (m_Record != nullptr)
        m_Record->Release();
}

SoundChannel SoundChannel::Create(const SoundHandle& sound, bool paused)
{
    MAIN_THREAD_ONLY("static SoundChannel SoundChannel::Create(SoundHandle, bool)", SoundChannel());
    // The raw pointer isn't handed out: the caller gets a weak handle, and dropping that handle
    // doesn't delete the instance. Off the main thread no instance is made, and the returned
    // handle is empty.
    SoundChannelInstance* instance = ORVEX_NEW(SoundChannelInstance, kMemAudio)(sound, paused);
    return SoundChannel(instance->GetWeakRecord());
}

SoundChannelInstance* SoundChannel::operator->() const
{
    // Off the main thread this reports the call and yields null, even while the instance is alive.
    MAIN_THREAD_ONLY("SoundChannelInstance *SoundChannel::operator->() const", nullptr);
    return Get();
}
