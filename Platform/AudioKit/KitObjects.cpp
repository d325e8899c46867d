/*
 * Implements the calls made on DSP units, channel groups and channels. Units form a tree in which
 * a unit has many inputs but one output, and a group ties into it through its head unit and its
 * mixTarget, where child groups connect. Edits to the tree must change both ends of a link, the
 * inputs list and the output pointer, and keep mixTarget on a unit still in the chain. Channel
 * calls first turn a handle into its record through Resolve. State is read and written under the
 * system's recursive mutex, which lets one method call another that locks again.
 */
#include "Platform/AudioKit/KitInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace audiokit
{
namespace
{
typedef std::lock_guard<std::recursive_mutex> KitLock;

// Climbs from the unit along the single output links, starting with the unit itself, so connecting
// a unit to itself is caught too. If A feeds B and B feeds C, asking A to take C as input visits
// A, B, C and returns true.
bool ConnectionWouldLoop(DSP::Impl* unit, DSP::Impl* input)
{
    for (DSP::Impl* above = unit; above != nullptr; above = above->output)
    {
        if (above == input)
            return true;
    }
    return false;
}
} // namespace

// Channel records are reused, so a handle is good only while its generation matches the record's.
// The caller must hold the system's mutex for as long as it uses the returned record. The result
// is written on every path.
Channel::Impl* Resolve(const Channel* channel, Result* result)
{
    if (channel == nullptr || channel->impl() == nullptr)
    {
        *result = kErrInvalidHandle;
        return nullptr;
    }
    Channel::Impl* impl = channel->impl();
    if (impl->generation != channel->generation() || !impl->inUse)
    {
        *result = impl->stolenGeneration == channel->generation() ? kErrChannelStolen : kErrInvalidHandle;
        return nullptr;
    }
    *result = kOk;
    return impl;
}

namespace
{
// Null gets its own text because set3DAttributes accepts a null vector, meaning that part is left
// alone.
std::string FormatVector(const Vector* vector)
{
    if (vector == nullptr)
        return "null";
    char text[96];
    std::snprintf(text, sizeof(text), "(%g,%g,%g)", vector->x, vector->y, vector->z);
    return text;
}
} // namespace

// Every channel call locks, resolves the handle and runs its body.
#define CHANNEL_CALL(body)                                                                                   \
    KitLock lock(m_Impl->system->mutex);                                                                     \
    Result result;                                                                                           \
    Channel::Impl* c = Resolve(this, &result);                                                               \
    if (c == nullptr)                                                                                        \
        return result;                                                                                       \
    body;                                                                                                    \
    return kOk

// ---------------------------------------------------------------------------
// DSP.

Result DSP::release()
{
    System::Impl* system = m_Impl->system;
    KitLock lock(system->mutex);
    // Units owned by a group or a voice, and the root, go away with their owner and are refused
    // here. addDSP leaves the unit's group field unset, so an inserted effect passes.
    if (m_Impl->group != nullptr || m_Impl->voice != nullptr || m_Impl == system->root)
        return kErrInvalidParam;
    // Cleared before the unit is freed, so the system keeps no pointer to it.
    if (m_Impl == system->reverb)
        system->reverb = nullptr;
    // The callback runs while the unit is still connected and its state intact, before any of the
    // tree is changed.
    if (m_Impl->kind == UnitKind::Custom && m_Impl->description.release != nullptr)
        m_Impl->description.release(&m_Impl->state);
    // A unit inside a group's chain leaves it, its inputs moving up.
    for (ChannelGroup::Impl* group : system->groups)
    {
        if (group->mixTarget == m_Impl)
        {
            DSP::Impl* above = m_Impl->output;
            // With no output to move up to, the target falls back to the group's head, so it
            // doesn't point at a freed unit.
            group->mixTarget = above != nullptr ? above : group->head;
        }
    }
    DSP::Impl* above = m_Impl->output;
    // The output and a copy of the inputs are taken before DisconnectUnit, because the relinking
    // below needs the old links.
    KitVector<DSP::Impl*> inputs(m_Impl->inputs);
    system->DisconnectUnit(*m_Impl);
    if (above != nullptr)
    {
        for (DSP::Impl* input : inputs)
        {
            input->output = above;
            above->inputs.push_back(input);
        }
    }
    system->FreeUnit(m_Impl);
    return kOk;
}

// Each output may be null. A name buffer must hold 32 bytes, terminator included; longer names are
// cut. The config sizes are reported as 0.
Result DSP::getInfo(char* name, unsigned int* version, int* channels, int* configWidth, int* configHeight)
{
    KitLock lock(m_Impl->system->mutex);
    if (name != nullptr)
        std::snprintf(name, 32, "%s", m_Impl->description.name);
    if (version != nullptr)
        *version = m_Impl->description.version;
    if (channels != nullptr)
        *channels = m_Impl->description.channels;
    if (configWidth != nullptr)
        *configWidth = 0;
    if (configHeight != nullptr)
        *configHeight = 0;
    return kOk;
}

Result DSP::getNumInputs(int* count)
{
    KitLock lock(m_Impl->system->mutex);
    *count = static_cast<int>(m_Impl->inputs.size());
    return kOk;
}

Result DSP::getNumOutputs(int* count)
{
    KitLock lock(m_Impl->system->mutex);
    *count = m_Impl->output != nullptr ? 1 : 0;
    return kOk;
}

// The connection is reported as null, since links are plain pointers between units with no object
// of their own. A bad index also sets the input to null, so the caller isn't left with an old
// pointer.
Result DSP::getInput(int index, DSP** input, DSPConnection** connection)
{
    KitLock lock(m_Impl->system->mutex);
    if (connection != nullptr)
        *connection = nullptr;
    if (index < 0 || index >= static_cast<int>(m_Impl->inputs.size()))
    {
        *input = nullptr;
        return kErrInvalidParam;
    }
    *input = &m_Impl->inputs[static_cast<size_t>(index)]->facade;
    return kOk;
}

Result DSP::getOutput(int index, DSP** output, DSPConnection** connection)
{
    KitLock lock(m_Impl->system->mutex);
    if (connection != nullptr)
        *connection = nullptr;
    // A unit has at most one output, so 0 is the one index that can succeed.
    if (index != 0 || m_Impl->output == nullptr)
    {
        *output = nullptr;
        return kErrInvalidParam;
    }
    *output = &m_Impl->output->facade;
    return kOk;
}

// Both failure checks come before any change, so a refused call leaves the tree as it was. Adding
// a unit that is already an input here moves it to the end of the list and doesn't list it twice.
Result DSP::addInput(DSP* input, DSPConnection** connection)
{
    KitLock lock(m_Impl->system->mutex);
    if (connection != nullptr)
        *connection = nullptr;
    if (input == nullptr || input->impl()->system != m_Impl->system)
        return kErrInvalidParam;
    DSP::Impl* unit = input->impl();
    // The tree must stay free of cycles: this walk, like others up the output links, ends only on
    // reaching a null output.
    if (ConnectionWouldLoop(m_Impl, unit))
        return 17;
    // A unit feeds one output; connecting it elsewhere moves it.
    if (unit->output != nullptr)
    {
        KitVector<DSP::Impl*>& siblings = unit->output->inputs;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), unit), siblings.end());
    }
    unit->output = m_Impl;
    m_Impl->inputs.push_back(unit);
    return kOk;
}

// Works whichever of the two units feeds the other, clearing the link from both ends. Units that
// aren't directly linked return 18 and stay unchanged.
Result DSP::disconnectFrom(DSP* target)
{
    KitLock lock(m_Impl->system->mutex);
    if (target == nullptr)
        return kErrInvalidParam;
    DSP::Impl* other = target->impl();
    if (m_Impl->output == other)
    {
        other->inputs.erase(std::remove(other->inputs.begin(), other->inputs.end(), m_Impl),
                            other->inputs.end());
        m_Impl->output = nullptr;
        return kOk;
    }
    if (other->output == m_Impl)
    {
        m_Impl->inputs.erase(std::remove(m_Impl->inputs.begin(), m_Impl->inputs.end(), other),
                             m_Impl->inputs.end());
        other->output = nullptr;
        return kOk;
    }
    return 18;
}

Result DSP::disconnectAll(bool inputs, bool outputs)
{
    KitLock lock(m_Impl->system->mutex);
    if (outputs && m_Impl->output != nullptr)
    {
        KitVector<DSP::Impl*>& siblings = m_Impl->output->inputs;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), m_Impl), siblings.end());
        m_Impl->output = nullptr;
    }
    if (inputs)
    {
        // The inputs lose their output but aren't freed; they stay as unconnected units that can
        // be added elsewhere.
        for (DSP::Impl* input : m_Impl->inputs)
            input->output = nullptr;
        m_Impl->inputs.clear();
    }
    return kOk;
}

// Takes the unit out of its chain and joins its inputs to its former output, like release, but the
// unit stays alive and can be inserted again. For a chain head <- E <- V, the result is head <- V.
Result DSP::remove()
{
    KitLock lock(m_Impl->system->mutex);
    DSP::Impl* above = m_Impl->output;
    KitVector<DSP::Impl*> inputs(m_Impl->inputs);
    m_Impl->system->DisconnectUnit(*m_Impl);
    // Without a former output there is nowhere to move the inputs, so they aren't relinked here.
    if (above != nullptr)
    {
        for (DSP::Impl* input : inputs)
        {
            input->output = above;
            above->inputs.push_back(input);
        }
    }
    // A group that mixed into this unit must follow the relinking; otherwise child groups added
    // later would feed a unit outside the chain.
    for (ChannelGroup::Impl* group : m_Impl->system->groups)
    {
        if (group->mixTarget == m_Impl)
            group->mixTarget = above != nullptr ? above : group->head;
    }
    return kOk;
}

Result DSP::setBypass(bool bypass)
{
    KitLock lock(m_Impl->system->mutex);
    m_Impl->bypass = bypass;
    return kOk;
}

Result DSP::getBypass(bool* bypass)
{
    KitLock lock(m_Impl->system->mutex);
    *bypass = m_Impl->bypass;
    return kOk;
}

Result DSP::setActive(bool active)
{
    KitLock lock(m_Impl->system->mutex);
    m_Impl->active = active;
    return kOk;
}

// Only custom units have parameters, with indices from 0 to numparameters - 1. A description
// without a setter accepts the call with no effect.
Result DSP::setParameter(int index, float value)
{
    KitLock lock(m_Impl->system->mutex);
    if (m_Impl->kind != UnitKind::Custom || index < 0 || index >= m_Impl->description.numparameters)
        return kErrInvalidParam;
    if (m_Impl->description.setparameter == nullptr)
        return kOk;
    return m_Impl->description.setparameter(&m_Impl->state, index, value);
}

Result DSP::getParameter(int index, float* value, char* valueText, int)
{
    KitLock lock(m_Impl->system->mutex);
    if (m_Impl->kind != UnitKind::Custom || index < 0 || index >= m_Impl->description.numparameters)
        return kErrInvalidParam;
    // Without a getter the call still returns kOk, and value and valueText keep what the caller
    // had in them.
    if (m_Impl->description.getparameter == nullptr)
        return kOk;
    return m_Impl->description.getparameter(&m_Impl->state, index, value, valueText);
}

// Units with nothing to reset report success, so callers can reset a whole chain without checking
// kinds.
Result DSP::reset()
{
    KitLock lock(m_Impl->system->mutex);
    if (m_Impl->kind != UnitKind::Custom || m_Impl->description.reset == nullptr)
        return kOk;
    return m_Impl->description.reset(&m_Impl->state);
}

Result DSP::setUserData(void* data)
{
    KitLock lock(m_Impl->system->mutex);
    m_Impl->userData = data;
    return kOk;
}

Result DSP::getUserData(void** data)
{
    KitLock lock(m_Impl->system->mutex);
    *data = m_Impl->userData;
    return kOk;
}

Result DSP::getSystemObject(System** system)
{
    *system = &m_Impl->system->facade;
    return kOk;
}

// ---------------------------------------------------------------------------
// ChannelGroup.

Result ChannelGroup::release()
{
    System::Impl* system = m_Impl->system;
    KitLock lock(system->mutex);
    // The master group can't be released by the host.
    if (m_Impl == system->master)
        return kErrInvalidParam;
    system->FreeGroup(m_Impl);
    return kOk;
}

// Keeps two structures in step: the parent and children links of the groups, and the unit tree,
// where the child's head feeds this group's mixTarget. A group that already has a parent is moved.
Result ChannelGroup::addGroup(ChannelGroup* group)
{
    // Lets ConsumeFault put a result in r; a nonzero one ends the call before the lock and before
    // anything changes.
    if (Result fault =
            []
        {
            Result r = kOk;
            ConsumeFault(KitCall::AddGroup, &r);
            return r;
        }())
        return fault;
    KitLock lock(m_Impl->system->mutex);
    if (group == nullptr || group->impl() == m_Impl || group->impl() == m_Impl->system->master)
        return kErrInvalidParam;
    ChannelGroup::Impl* child = group->impl();
    // Checks the group links for a cycle: a group can't be added below its own descendant. With A
    // the parent of B, adding A to B climbs from B to A and returns 17.
    for (ChannelGroup::Impl* above = m_Impl; above != nullptr; above = above->parent)
    {
        if (above == child)
            return 17;
    }
    if (child->parent != nullptr)
    {
        KitVector<ChannelGroup::Impl*>& siblings = child->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    }
    child->parent = m_Impl;
    m_Impl->children.push_back(child);
    // addInput also detaches the child's head from its previous target, and takes the mutex again
    // on this thread, which needs the mutex to be recursive.
    return m_Impl->mixTarget->facade.addInput(&child->head->facade, nullptr);
}

// The newest unit sits nearest the head. With voices V feeding the head, adding E1 gives head <-
// E1 <- V, and then adding E2 gives head <- E2 <- E1 <- V.
Result ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    KitLock lock(m_Impl->system->mutex);
    if (connection != nullptr)
        *connection = nullptr;
    if (dsp == nullptr || dsp->impl()->system != m_Impl->system)
        return kErrInvalidParam;
    DSP::Impl* unit = dsp->impl();
    DSP::Impl* head = m_Impl->head;
    // The unit goes right below the head and takes over the head's inputs.
    m_Impl->system->DisconnectUnit(*unit);
    KitVector<DSP::Impl*> inputs(head->inputs);
    for (DSP::Impl* input : inputs)
        input->output = unit;
    // Replaces the unit's own input list, so inputs it had before aren't carried into the chain.
    unit->inputs = inputs;
    head->inputs.clear();
    head->inputs.push_back(unit);
    unit->output = head;
    // Changes for the first effect only. Later ones go in above it, so mixTarget stays at the
    // bottom of the chain and child groups pass through every effect added here.
    if (m_Impl->mixTarget == head)
        m_Impl->mixTarget = unit;
    return kOk;
}

Result ChannelGroup::getDSPHead(DSP** dsp)
{
    KitLock lock(m_Impl->system->mutex);
    *dsp = &m_Impl->head->facade;
    return kOk;
}

Result ChannelGroup::setVolume(float volume)
{
    KitLock lock(m_Impl->system->mutex);
    // Negative volumes become 0, and so does NaN, because std::max returns its first argument when
    // the comparison fails. There is no upper limit.
    m_Impl->volume = std::max(0.0f, volume);
    return kOk;
}

Result ChannelGroup::getVolume(float* volume)
{
    KitLock lock(m_Impl->system->mutex);
    *volume = m_Impl->volume;
    return kOk;
}

Result ChannelGroup::setPaused(bool paused)
{
    KitLock lock(m_Impl->system->mutex);
    m_Impl->paused = paused;
    return kOk;
}

Result ChannelGroup::getPaused(bool* paused)
{
    KitLock lock(m_Impl->system->mutex);
    *paused = m_Impl->paused;
    return kOk;
}

Result ChannelGroup::setMute(bool mute)
{
    KitLock lock(m_Impl->system->mutex);
    m_Impl->mute = mute;
    return kOk;
}

Result ChannelGroup::getName(char* name, int length)
{
    KitLock lock(m_Impl->system->mutex);
    if (name == nullptr || length <= 0)
        return kErrInvalidParam;
    // The text is cut to fit and terminated: a length of 8 holds at most 7 characters.
    std::snprintf(name, static_cast<size_t>(length), "%s", m_Impl->name.c_str());
    return kOk;
}

Result ChannelGroup::getNumChannels(int* count)
{
    KitLock lock(m_Impl->system->mutex);
    int n = 0;
    // Counts the channels attached directly to this group; those of child groups aren't included.
    for (Channel::Impl* channel : m_Impl->system->channels)
        n += channel->inUse && channel->group == m_Impl ? 1 : 0;
    *count = n;
    return kOk;
}

Result ChannelGroup::getParentGroup(ChannelGroup** group)
{
    // A group without a parent gives null and still returns kOk.
    KitLock lock(m_Impl->system->mutex);
    *group = m_Impl->parent != nullptr ? &m_Impl->parent->facade : nullptr;
    return kOk;
}

Result ChannelGroup::setUserData(void* data)
{
    KitLock lock(m_Impl->system->mutex);
    m_Impl->userData = data;
    return kOk;
}

Result ChannelGroup::getUserData(void** data)
{
    KitLock lock(m_Impl->system->mutex);
    *data = m_Impl->userData;
    return kOk;
}

// ---------------------------------------------------------------------------
// Channel.

Result Channel::stop()
{
    // Recorded before the handle is checked, so a call on a stale handle appears in the log as
    // well.
    LogChannelCall("stop");
    CHANNEL_CALL(c->system->StopChannel(*c, true));
}
Result Channel::setPaused(bool paused)
{
    LogChannelCall("setPaused %d", paused ? 1 : 0);
    // Either value also zeroes pauseTick, so a pause tick given to setDelay earlier is lost. Set
    // the delay after this call to keep it.
    CHANNEL_CALL(c->paused = paused; c->pauseTick = 0);
}
Result Channel::getPaused(bool* paused)
{
    CHANNEL_CALL(*paused = c->paused);
}
Result Channel::setVolume(float volume)
{
    LogChannelCall("setVolume %g", volume);
    CHANNEL_CALL(c->volume = std::max(0.0f, volume));
}
Result Channel::getVolume(float* volume)
{
    CHANNEL_CALL(*volume = c->volume);
}
Result Channel::getFrequency(float* frequency)
{
    CHANNEL_CALL(*frequency = c->frequency);
}
Result Channel::setPan(float pan)
{
    LogChannelCall("setPan %g", pan);
    // Out-of-range pans are clamped, where setters such as setPriority refuse the value: 1.5 is
    // stored as 1.
    CHANNEL_CALL(c->pan = std::clamp(pan, -1.0f, 1.0f));
}
Result Channel::getPan(float* pan)
{
    CHANNEL_CALL(*pan = c->pan);
}
Result Channel::setMute(bool mute)
{
    LogChannelCall("setMute %d", mute ? 1 : 0);
    CHANNEL_CALL(c->mute = mute);
}
Result Channel::getMute(bool* mute)
{
    CHANNEL_CALL(*mute = c->mute);
}
Result Channel::getPriority(int* priority)
{
    CHANNEL_CALL(*priority = c->priority);
}
Result Channel::getMode(uint32_t* mode)
{
    CHANNEL_CALL(*mode = c->mode);
}
Result Channel::setLoopCount(int count)
{
    // Anything below -1 is stored as -1, the value a channel record starts with.
    CHANNEL_CALL(c->loopCount = count < -1 ? -1 : count);
}
Result Channel::isVirtual(bool* isVirtual)
{
    CHANNEL_CALL(*isVirtual = c->isVirtual);
}
Result Channel::getCurrentSound(Sound** sound)
{
    CHANNEL_CALL(*sound = &c->sound->facade);
}
Result Channel::getDSPHead(DSP** dsp)
{
    CHANNEL_CALL(*dsp = &c->unit->facade);
}
Result Channel::getAudibility(float* audibility)
{
    // Computed by ChannelGain at the time of the call; the audibility stored in the record isn't
    // used.
    CHANNEL_CALL(*audibility = c->system->ChannelGain(*c));
}
Result Channel::setUserData(void* data)
{
    LogChannelCall("setUserData");
    CHANNEL_CALL(c->userData = data);
}
Result Channel::getUserData(void** data)
{
    CHANNEL_CALL(*data = c->userData);
}
Result Channel::getIndex(int* index)
{
    CHANNEL_CALL(*index = c->index);
}
Result Channel::setCallback(ChannelEndCallback callback)
{
    LogChannelCall("setCallback");
    CHANNEL_CALL(c->endCallback = callback);
}
Result Channel::getChannelGroup(ChannelGroup** group)
{
    CHANNEL_CALL(*group = &c->group->facade);
}

Result Channel::setFrequency(float frequency)
{
    LogChannelCall("setFrequency %g", frequency);
    // Written as a negated comparison so that NaN fails too. The range is checked before the
    // handle, so a bad value on a stale handle returns kErrInvalidParam.
    if (!(frequency > 0.0f) || frequency > 1.0e6f)
        return kErrInvalidParam;
    CHANNEL_CALL(c->frequency = frequency);
}

Result Channel::setPriority(int priority)
{
    LogChannelCall("setPriority %d", priority);
    // Both ends are valid, which gives 257 priorities.
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    CHANNEL_CALL(c->priority = priority);
}

// Doesn't use CHANNEL_CALL, because that returns before writing anything for a dead handle. Here
// the output becomes false and the result still says why the handle failed.
Result Channel::isPlaying(bool* playing)
{
    KitLock lock(m_Impl->system->mutex);
    Result result;
    Channel::Impl* c = Resolve(this, &result);
    *playing = c != nullptr && c->playing;
    return result;
}

Result Channel::setPosition(unsigned int position, TimeUnit unit)
{
    LogChannelCall("setPosition %u %u", position, static_cast<unsigned int>(unit));
    KitLock lock(m_Impl->system->mutex);
    Result result;
    Channel::Impl* c = Resolve(this, &result);
    if (c == nullptr)
        return result;
    // Kept as a double, so a position in milliseconds can fall between two frames. The conversion
    // uses the sound's own rate, not the channel's: 500 ms of a 48000 Hz sound is frame 24000,
    // whatever setFrequency chose.
    double frames = position;
    if (unit == kTimeUnitMs)
        frames = position * static_cast<double>(c->sound->frequency) / 1000.0;
    else if (unit != kTimeUnitPCM)
        return kErrInvalidParam;
    // The end itself is out of range: a sound of 24000 frames accepts 23999 and refuses 24000. A
    // refused position leaves the channel where it was.
    if (frames >= c->sound->lengthFrames)
        return kErrInvalidPosition;
    c->position = frames;
    return kOk;
}

Result Channel::getPosition(unsigned int* position, TimeUnit unit)
{
    KitLock lock(m_Impl->system->mutex);
    Result result;
    Channel::Impl* c = Resolve(this, &result);
    if (c == nullptr)
        return result;
    if (unit == kTimeUnitMs)
        *position = static_cast<unsigned int>(c->position * 1000.0 / c->sound->frequency);
    else if (unit == kTimeUnitPCM)
        *position = static_cast<unsigned int>(c->position);
    else
        return kErrInvalidParam;
    return kOk;
}

Result Channel::setDelay(DelayType type, unsigned int high, unsigned int low)
{
    LogChannelCall("setDelay %d %u %u", static_cast<int>(type), high, low);
    KitLock lock(m_Impl->system->mutex);
    Result result;
    Channel::Impl* c = Resolve(this, &result);
    if (c == nullptr)
        return result;
    // The cast must come before the shift, as shifting a 32-bit value by 32 is undefined. High 1
    // and low 5 give tick 4294967301.
    const uint64_t tick = (static_cast<uint64_t>(high) << 32) | low;
    switch (type)
    {
    case kDelayDSPClockStart:
        c->startTick = tick;
        return kOk;
    case kDelayDSPClockEnd:
        c->endTick = tick;
        return kOk;
    case kDelayDSPClockPause:
        c->pauseTick = tick;
        return kOk;
    }
    // Reached for a type outside the three cases, with no tick changed.
    return kErrInvalidParam;
}

Result Channel::getDelay(DelayType type, unsigned int* high, unsigned int* low)
{
    KitLock lock(m_Impl->system->mutex);
    Result result;
    Channel::Impl* c = Resolve(this, &result);
    if (c == nullptr)
        return result;
    // The outputs are written only once the type is known, so an error leaves the caller's halves
    // untouched.
    uint64_t tick = 0;
    if (type == kDelayDSPClockStart)
        tick = c->startTick;
    else if (type == kDelayDSPClockEnd)
        tick = c->endTick;
    else if (type == kDelayDSPClockPause)
        tick = c->pauseTick;
    else
        return kErrInvalidParam;
    *high = static_cast<unsigned int>(tick >> 32);
    *low = static_cast<unsigned int>(tick);
    return kOk;
}

// Changes only the loop and 3D bits; other bits in the argument are ignored. Passing neither loop
// flag keeps the current loop setting.
Result Channel::setMode(uint32_t mode)
{
    LogChannelCall("setMode %u", mode);
    KitLock lock(m_Impl->system->mutex);
    Result result;
    Channel::Impl* c = Resolve(this, &result);
    if (c == nullptr)
        return result;
    const uint32_t loopBits = kModeLoopOff | kModeLoopNormal;
    // The two loop flags contradict each other, and the call is refused before either the loop or
    // the 3D bits change.
    if ((mode & loopBits) == loopBits)
        return kErrInvalidParam;
    if ((mode & loopBits) != 0)
        c->mode = (c->mode & ~loopBits) | (mode & loopBits);
    // If kMode3D and the 0x8 bit are both given, 3D wins; 0x8 alone turns it off.
    if ((mode & kMode3D) != 0)
        c->mode |= kMode3D;
    else if ((mode & 0x8) != 0)
        c->mode &= ~kMode3D;
    return kOk;
}

Result Channel::setLoopPoints(unsigned int start, TimeUnit startUnit, unsigned int end, TimeUnit endUnit)
{
    KitLock lock(m_Impl->system->mutex);
    Result result;
    Channel::Impl* c = Resolve(this, &result);
    if (c == nullptr)
        return result;
    // Points are accepted in PCM frames only. The end must be an existing frame and lie after the
    // start: a sound of 1000 frames takes 0 to 999, but not 0 to 1000, nor 5 to 5.
    if (startUnit != kTimeUnitPCM || endUnit != kTimeUnitPCM || start >= end || end >= c->sound->lengthFrames)
        return kErrInvalidParam;
    c->loopStart = start;
    c->loopEnd = end;
    return kOk;
}

Result Channel::setChannelGroup(ChannelGroup* group)
{
    LogChannelCall("setChannelGroup");
    KitLock lock(m_Impl->system->mutex);
    Result result;
    Channel::Impl* c = Resolve(this, &result);
    if (c == nullptr)
        return result;
    // Each system guards its records with its own mutex, so a channel can't join a group of
    // another system.
    if (group == nullptr || group->impl()->system != c->system)
        return kErrInvalidParam;
    c->system->AttachChannel(*c, *group->impl());
    return kOk;
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    // Checked first because the two strings are built before LogChannelCall is entered, and that
    // work would otherwise be spent on every position update.
    if (ChannelCallsRecorded())
        LogChannelCall("set3DAttributes %s %s", FormatVector(position).c_str(),
                       FormatVector(velocity).c_str());
    KitLock lock(m_Impl->system->mutex);
    Result result;
    Channel::Impl* c = Resolve(this, &result);
    if (c == nullptr)
        return result;
    // A channel without kMode3D returns 2 and keeps its old vectors. Position and velocity can be
    // updated separately by passing null for the other.
    if ((c->mode & kMode3D) == 0)
        return 2;
    if (position != nullptr)
        c->position3D = *position;
    if (velocity != nullptr)
        c->velocity3D = *velocity;
    return kOk;
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    LogChannelCall("set3DMinMaxDistance %g %g", minDistance, maxDistance);
    KitLock lock(m_Impl->system->mutex);
    Result result;
    Channel::Impl* c = Resolve(this, &result);
    if (c == nullptr)
        return result;
    // The minimum must be above 0, and NaN fails the negated test. Equal distances are allowed.
    if (!(minDistance > 0.0f) || maxDistance < minDistance)
        return kErrInvalidParam;
    c->minDistance = minDistance;
    c->maxDistance = maxDistance;
    return kOk;
}

Result Channel::set3DDopplerLevel(float level)
{
    LogChannelCall("set3DDopplerLevel %g", level);
    // Levels from 0 to 5 are accepted, both ends included.
    if (level < 0.0f || level > 5.0f)
        return kErrInvalidParam;
    CHANNEL_CALL(c->dopplerLevel = level);
}

Result Channel::set3DPanLevel(float level)
{
    LogChannelCall("set3DPanLevel %g", level);
    if (level < 0.0f || level > 1.0f)
        return kErrInvalidParam;
    CHANNEL_CALL(c->panLevel = level);
}

Result Channel::set3DSpread(float angle)
{
    LogChannelCall("set3DSpread %g", angle);
    if (angle < 0.0f || angle > 360.0f)
        return kErrInvalidParam;
    CHANNEL_CALL(c->spread = angle);
}

Result Channel::set3DConeOrientation(const Vector* orientation)
{
    if (ChannelCallsRecorded())
        LogChannelCall("set3DConeOrientation %s", FormatVector(orientation).c_str());
    if (orientation == nullptr)
        return kErrInvalidParam;
    CHANNEL_CALL(c->coneOrientation = *orientation);
}

Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    LogChannelCall("set3DConeSettings %g %g %g", insideAngle, outsideAngle, outsideVolume);
    // Requires 0 <= inside <= outside <= 360 and a volume from 0 to 1; an inside angle of 90 with
    // an outside angle of 60 is refused.
    if (insideAngle < 0.0f || outsideAngle < insideAngle || outsideAngle > 360.0f || outsideVolume < 0.0f ||
        outsideVolume > 1.0f)
        return kErrInvalidParam;
    // All three values are stored under one lock, so code that holds the mutex can't see a
    // half-changed cone.
    CHANNEL_CALL(c->coneInsideAngle = insideAngle; c->coneOutsideAngle = outsideAngle;
                 c->coneOutsideVolume = outsideVolume);
}

Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
{
    // Runs before the null check, so null properties are recorded as 0 0 and only then refused.
    LogChannelCall("setReverbProperties %d %d", properties != nullptr ? properties->Direct : 0,
                   properties != nullptr ? properties->Room : 0);
    if (properties == nullptr)
        return kErrInvalidParam;
    CHANNEL_CALL(c->reverb = *properties);
}

Result Channel::getReverbProperties(ReverbChannelProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    CHANNEL_CALL(*properties = c->reverb);
}
} // namespace audiokit
