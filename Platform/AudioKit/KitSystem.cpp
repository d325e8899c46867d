/*
 * Mixes sounds through a tree of units into blocks of float samples, and holds the process-wide
 * memory hooks, error texts and test switches. System calls change the tree under the system's
 * recursive mutex. MixBlock picks the real voices, pulls samples recursively from the root down to
 * the voices, then moves the clock on. Blocks come from a timed thread, from update() following a
 * writer clock, or from advance(), depending on the output settled in Init. A voice with an end
 * callback that ends while mixing is just marked; the next update() calls back and frees its
 * channel.
 */
#include "Platform/AudioKit/KitInternal.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace audiokit
{
namespace
{
// The three callbacks and the type mask are plain variables, read without a lock by KitAllocate
// and KitFree, so they have to be in place before several threads use the kit.
MemoryAllocCallback s_Alloc = nullptr;
MemoryReallocCallback s_Realloc = nullptr;
MemoryFreeCallback s_Free = nullptr;
// One bit per allocation type: a type with a bit in the mask goes to the callbacks, the others go
// to malloc and free.
uint32_t s_MemoryTypes = 0;
std::atomic<int> s_DebugLevel{0};
// Init copies this into the system when it opens a WAV writer output, so a change reaches a
// running system no earlier than its next Init.
std::atomic<WavWriterClock> s_WavWriterClock{nullptr};
// Whether voices at the output rate mix by copying runs (a test switch).
std::atomic<bool> s_CopyRuns{true};

// Test state shared by all systems of the process. The mutex guards it, and it may be taken while
// a system's mutex is held (Init and playSound do so). Nothing here takes a system's mutex while
// holding this one; keep that order, or two threads can block each other.
struct TestSwitches
{
    std::mutex mutex;
    Result faultResult[static_cast<int>(KitCall::Count)] = {};
    // Above zero, that many further calls fail; zero means no fault; below zero, calls keep
    // failing until the count is set again, because ConsumeFault counts down positive values
    // alone.
    int faultCount[static_cast<int>(KitCall::Count)] = {};
    int calls[static_cast<int>(KitCall::Count)] = {};
    int driverCount = 0;
    int driverSpeakerMode = 2;
    OutputType driverOutput = kOutputManual;
    // Read without the lock first: channel calls are frequent, recording rare.
    std::atomic<bool> recordChannelCalls{false};
    std::vector<std::string> channelCalls;
    bool loaderHeld = false;
    // Wakes WaitWhileLoaderHeld when loaderHeld goes back to false. It is used with the mutex
    // above, not with the loader's own.
    std::condition_variable loaderReleased;
};
// A function-local static is built on first use and its construction is thread-safe, so the
// switches exist even for a caller that runs during static initialisation.
TestSwitches& Switches()
{
    static TestSwitches switches;
    return switches;
}

// Indexed directly by the Result value, so a text's place in the list is its code. Inserting or
// dropping a line shifts the texts after it onto the wrong codes.
const char* const kErrorTexts[] = {
    "No errors.",                                                                              // 0
    "Tried to call lock a second time before unlock was called.",                              // 1
    "Tried to call a function on a data type that does not allow this.",                       // 2
    "Error initializing output device.",                                                       // 3
    "The output device is already in use and cannot be reused.",                               // 4
    "Playing the sound failed.",                                                               // 5
    "Unsupported hardware feature.",                                                           // 6
    "Error creating hardware sound buffer.",                                                   // 7
    "Error while setting up the hardware DSP unit.",                                           // 8
    "The hardware buffer could not be locked.",                                                // 9
    "Error trying to allocate a channel. ",                                                    // 10
    "Error in the channel group.",                                                             // 11
    "A sound played on a channel that is already in use.",                                     // 12
    "DSP connection error.",                                                                   // 13
    "DSP format error.",                                                                       // 14
    "DSP not found.",                                                                          // 15
    "DSP is not running.",                                                                     // 16
    "DSP connection would create a loop.",                                                     // 17
    "The unit is not connected.",                                                              // 18
    "Error loading file.",                                                                     // 19
    "Could not perform seek operation.",                                                       // 20
    "Media was ejected while reading.",                                                        // 21
    "End of file unexpectedly reached while trying to read essential data (truncated data?).", // 22
    "File not found.",                                                                         // 23
    "Unwanted file access occured.",                                                           // 24
    "Unsupported file or audio format.",                                                       // 25
    "The version of the file or bank is not supported.",                                       // 26
    "The channel group does not belong to this system.",                                       // 27
    "A call was made on a system that is not initialized.",                                    // 28
    "Error initializing the HTTP connection.",                                                 // 29
    "Error accessing the HTTP connection.",                                                    // 30
    "The HTTP resource is forbidden.",                                                         // 31
    "The HTTP request timed out.",                                                             // 32
    "A handle or value passed was out of its valid range.",                                    // 33
    "An error occured that wasn't supposed to. Contact support.",                              // 34
    "A call was made on an object that is not initialized.",                                   // 35
    "An invalid object handle was used. ",                                                     // 36
    "An invalid parameter was passed to this function.",                                       // 37
    "An invalid seek position was passed to this function.",                                   // 38
    "An invalid speaker was passed to this function.",                                         // 39
    "The syncpoint did not come from this sound handle.",                                      // 40
    "The vectors passed in are not unit length, or perpendicular.",                            // 41
    "The stream has ended.",                                                                   // 42
    "Not enough memory or resources.",                                                         // 43
    "The sound must be a software sound for this operation.",                                  // 44
    "Not enough memory or resources in the hardware.",                                         // 45
    "The operation could not be performed because the object is not ready.",                   // 46
};

// Made for the form "if (Result fault = CheckFault(...)) return fault;": kOk converts to false, so
// the caller goes on unless a fault with another result is pending. Every use also counts the
// call.
Result CheckFault(KitCall call)
{
    Result result = kOk;
    ConsumeFault(call, &result);
    return result;
}

double Clamp01(double value)
{
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}
} // namespace

// ---------------------------------------------------------------------------
// Process-wide pieces.

const char* ErrorText(Result result)
{
    // The range test comes first because a negative result would otherwise pass the size test
    // below and index before the table.
    if (result < 0 || result > 95)
        return "Unknown error.";
    // The table holds 47 texts, so results 0 to 46 are answered here. Results 47 to 95 go on to
    // the switch, where those without a case of their own get the general text.
    if (result < static_cast<Result>(sizeof(kErrorTexts) / sizeof(kErrorTexts[0])))
        return kErrorTexts[result];
    switch (result)
    {
    case kErrNotReadyConnection:
        return "Operation could not be performed because specified sound/DSP connection is not ready. ";
    case kErrOutputInit:
        return "Error initializing the output device.";
    case kErrTooManyChannels:
        return "The format has too many channels for this operation.";
    case kErrUnsupported:
        return "A command issued was not supported by this object.";
    case kErrFault:
        return "An injected test fault.";
    default:
        return "An error occured in the audio kit.";
    }
}

// Returns null when memory runs out. The block has to be given back through KitFree with the same
// type, since the type decides which allocator owns it.
void* KitAllocate(size_t size, uint32_t type)
{
    if (s_Alloc != nullptr && (s_MemoryTypes & type) != 0)
        return s_Alloc(static_cast<unsigned int>(size), type, "audiokit");
    // malloc(0) may return null, which callers would take for a failure; asking for one byte keeps
    // null meaning out of memory.
    return std::malloc(size == 0 ? 1 : size);
}

// Chooses the allocator from the type and the mask as they are now, not as they were at
// allocation. Changing the hooks or the mask while blocks are alive would hand a malloc block to
// the callback, or the reverse.
void KitFree(void* block, uint32_t type)
{
    if (block == nullptr)
        return;
    if (s_Free != nullptr && (s_MemoryTypes & type) != 0)
        s_Free(block, type, "audiokit");
    else
        std::free(block);
}

Result Memory_Initialize(MemoryAllocCallback alloc, MemoryReallocCallback realloc, MemoryFreeCallback free,
                         uint32_t typeMask)
{
    // The allocate and free callbacks come as a pair. With just one of them set, blocks of a
    // masked type would be taken from one allocator and returned to another. Two nulls are
    // accepted and bring malloc and free back.
    if ((alloc == nullptr) != (free == nullptr))
        return kErrInvalidParam;
    s_Alloc = alloc;
    s_Realloc = realloc;
    s_Free = free;
    s_MemoryTypes = typeMask;
    return kOk;
}

Result Debug_SetLevel(int level)
{
    s_DebugLevel.store(level, std::memory_order_relaxed);
    return kOk;
}

// The System handed out is the facade member inside the Impl, not an object of its own, so it
// lives exactly as long as the Impl that release() deletes. On failure *system is left null.
Result System_Create(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    *system = nullptr;
    if (Result fault = CheckFault(KitCall::SystemCreate))
        return fault;
    System::Impl* impl = KitNew<System::Impl>();
    if (impl == nullptr)
        return kErrMemory;
    *system = &impl->facade;
    return kOk;
}

// Gives the number of interleaved output channels for a speaker mode: mode 3 gives 4 and mode 6
// gives 8, for example. A mode without a case, such as 2, gives 2 channels.
int SpeakerModeChannels(int speakerMode)
{
    switch (speakerMode)
    {
    case 1:
        return 1;
    case 3:
        return 4;
    case 4:
        return 5;
    case 5:
        return 6;
    case 6:
        return 8;
    default:
        return 2;
    }
}

// Counts the call whether or not a fault is pending, so CallCount also sees the calls that fail by
// injection. *result is written just when true is returned; otherwise the caller's value stays.
bool ConsumeFault(KitCall call, Result* result)
{
    TestSwitches& switches = Switches();
    std::lock_guard<std::mutex> lock(switches.mutex);
    const int index = static_cast<int>(call);
    ++switches.calls[index];
    if (switches.faultCount[index] == 0)
        return false;
    // With InjectFault(call, result, 2) the next two calls fail and bring the count to 0, and the
    // third passes. A count of -1 is never lowered, so the fault lasts.
    if (switches.faultCount[index] > 0)
        --switches.faultCount[index];
    *result = switches.faultResult[index];
    return true;
}

// Replaces the pending fault of this call instead of adding to it. The call counter is left alone;
// ResetTestSwitches clears that.
void InjectFault(KitCall call, Result result, int count)
{
    TestSwitches& switches = Switches();
    std::lock_guard<std::mutex> lock(switches.mutex);
    switches.faultResult[static_cast<int>(call)] = result;
    switches.faultCount[static_cast<int>(call)] = count;
}

int CallCount(KitCall call)
{
    TestSwitches& switches = Switches();
    std::lock_guard<std::mutex> lock(switches.mutex);
    return switches.calls[static_cast<int>(call)];
}

// Feeds the autodetect path: with a count above zero, Init resolves autodetect to the given
// output; with zero it falls back to the no-sound output.
void SetTestDrivers(int count, int speakerMode, OutputType output)
{
    TestSwitches& switches = Switches();
    std::lock_guard<std::mutex> lock(switches.mutex);
    switches.driverCount = count;
    switches.driverSpeakerMode = speakerMode;
    switches.driverOutput = output;
}

// Sets a flag and nothing more. The system callback runs later, inside update(), on the thread
// that calls it.
void SignalDeviceListChanged(System* system)
{
    std::lock_guard<std::recursive_mutex> lock(system->impl()->mutex);
    system->impl()->deviceListChanged = true;
}

bool ChannelCallsRecorded()
{
    return Switches().recordChannelCalls.load(std::memory_order_relaxed);
}

// Takes a printf format with its arguments. While recording is off it costs one atomic read and
// neither locks nor formats.
void LogChannelCall(const char* format, ...)
{
    TestSwitches& switches = Switches();
    if (!switches.recordChannelCalls.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> lock(switches.mutex);
    // Tested again under the lock, because recording may have been switched off and the log
    // cleared since the first test; without this a late line would land in the cleared log.
    if (!switches.recordChannelCalls.load(std::memory_order_relaxed))
        return;
    // vsnprintf stops at the buffer's size, so a longer line is cut to 255 characters and still
    // ends in a zero.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    switches.channelCalls.emplace_back(text);
}

// Empties the log when switching on as well as off, so lines wanted from a recording must be taken
// with TakeChannelCallLog before it is switched off.
void RecordChannelCalls(bool on)
{
    TestSwitches& switches = Switches();
    std::lock_guard<std::mutex> lock(switches.mutex);
    switches.recordChannelCalls = on;
    switches.channelCalls.clear();
}

std::vector<std::string> TakeChannelCallLog()
{
    TestSwitches& switches = Switches();
    std::lock_guard<std::mutex> lock(switches.mutex);
    std::vector<std::string> calls;
    // The swap moves the lines out and leaves an empty log in one step under the lock, so a line
    // logged meanwhile is neither lost nor returned twice.
    calls.swap(switches.channelCalls);
    return calls;
}

void HoldLoader(bool held)
{
    TestSwitches& switches = Switches();
    {
        std::lock_guard<std::mutex> lock(switches.mutex);
        switches.loaderHeld = held;
    }
    // Notified after the lock is released, so that a woken waiter does not run straight into a
    // mutex still held here.
    switches.loaderReleased.notify_all();
}

// Blocks while the loader is held, until it is released or stop becomes true. The caller passes
// its loader lock unlocked and gets it back unlocked. stop is a reference, so each round sees its
// present value.
void WaitWhileLoaderHeld(const bool& stop, std::unique_lock<std::mutex>& loaderLock)
{
    TestSwitches& switches = Switches();
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(switches.mutex);
            if (!switches.loaderHeld)
                return;
        }
        // stop is read under the loader's lock. The switches lock is not held at this point, so
        // the two mutexes are never held together and no lock order arises between them.
        loaderLock.lock();
        const bool stopping = stop;
        loaderLock.unlock();
        if (stopping)
            return;
        std::unique_lock<std::mutex> lock(switches.mutex);
        // A change of stop does not notify this condition variable, so the wait ends after 2 ms at
        // the latest and the loop looks at both conditions again.
        switches.loaderReleased.wait_for(lock, std::chrono::milliseconds(2));
    }
}

// Brings back the defaults of TestSwitches together with the copy switch, and wakes a held loader
// so that it does not outlast the test that held it.
void ResetTestSwitches()
{
    TestSwitches& switches = Switches();
    std::lock_guard<std::mutex> lock(switches.mutex);
    switches.recordChannelCalls = false;
    switches.channelCalls.clear();
    switches.loaderHeld = false;
    switches.loaderReleased.notify_all();
    for (int i = 0; i < static_cast<int>(KitCall::Count); ++i)
    {
        switches.faultResult[i] = kOk;
        switches.faultCount[i] = 0;
        switches.calls[i] = 0;
    }
    switches.driverCount = 0;
    switches.driverSpeakerMode = 2;
    switches.driverOutput = kOutputManual;
    s_CopyRuns.store(true, std::memory_order_relaxed);
}

// RenderVoice reads the switch once for each voice and block, so a change takes effect from the
// next voice rendered, not in the middle of one.
void MixOutputRateVoicesByCopy(bool on)
{
    s_CopyRuns.store(on, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// The graph.

DSP::Impl* System::Impl::NewUnit(UnitKind kind, const char* name)
{
    // Makes a unit that belongs to this system but is not connected to anything; the caller links
    // it into the tree. Returns null when memory runs out.
    DSP::Impl* unit = KitNew<DSP::Impl>();
    if (unit == nullptr)
        return nullptr;
    unit->system = this;
    unit->kind = kind;
    std::snprintf(unit->description.name, sizeof(unit->description.name), "%s", name);
    // Lets a unit's callbacks, which are handed the state, find the DSP object they run for.
    unit->state.instance = &unit->facade;
    ResizeUnitBuffers(*unit);
    units.push_back(unit);
    return unit;
}

void System::Impl::ResizeUnitBuffers(DSP::Impl& unit)
{
    // Room for one DSP buffer of frames at kMaxChannels, whatever the current output width. No
    // block may be longer than dspBufferLength, which is why Mix and WriteUpToClock cut their
    // spans into pieces.
    const size_t samples = static_cast<size_t>(dspBufferLength) * kMaxChannels;
    unit.in.assign(samples, 0.0f);
    unit.out.assign(samples, 0.0f);
}

// Removes the unit from its output's inputs and cuts its own inputs loose, so no link stays
// one-sided. The unit itself stays alive and in the system's list. Calling it on an unconnected
// unit does nothing.
void System::Impl::DisconnectUnit(DSP::Impl& unit)
{
    if (unit.output != nullptr)
    {
        KitVector<DSP::Impl*>& siblings = unit.output->inputs;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &unit), siblings.end());
        unit.output = nullptr;
    }
    for (DSP::Impl* input : unit.inputs)
        input->output = nullptr;
    unit.inputs.clear();
}

// Disconnects before deleting, so no neighbour keeps a pointer to the freed unit. It does not call
// the release callback of a custom unit; Close does that before coming here.
void System::Impl::FreeUnit(DSP::Impl* unit)
{
    DisconnectUnit(*unit);
    units.erase(std::remove(units.begin(), units.end(), unit), units.end());
    KitDelete(unit);
}

// Builds a group with its own mixer unit but gives it no parent and no output. Init hangs the
// master's head below the root, and createChannelGroup hangs other groups below the master.
ChannelGroup::Impl* System::Impl::NewGroup(const char* name)
{
    ChannelGroup::Impl* group = KitNew<ChannelGroup::Impl>();
    if (group == nullptr)
        return nullptr;
    group->system = this;
    group->name = name != nullptr ? name : "";
    group->head = NewUnit(UnitKind::Mixer, "ChannelGroup");
    group->head->group = group;
    // The head is where the group's sum comes out, and mixTarget is where channels and child
    // groups feed in. They are the same unit until others are placed between them.
    group->mixTarget = group->head;
    groups.push_back(group);
    return group;
}

// Deletes a group without losing what plays in it. The master has no heir, so its channels are
// stopped instead, without end callbacks.
void System::Impl::FreeGroup(ChannelGroup::Impl* group)
{
    // Its channels and child groups move to the master group.
    ChannelGroup::Impl* heir = group == master ? nullptr : master;
    for (Channel::Impl* channel : channels)
    {
        if (channel->inUse && channel->group == group)
        {
            if (heir != nullptr)
                AttachChannel(*channel, *heir);
            else
                StopChannel(*channel, false);
        }
    }
    // Walks over a copy of the list, so that moving a child to the heir cannot disturb the
    // iteration.
    for (ChannelGroup::Impl* child : KitVector<ChannelGroup::Impl*>(group->children))
    {
        child->parent = nullptr;
        DisconnectUnit(*child->head);
        if (heir != nullptr)
            heir->facade.addGroup(&child->facade);
    }
    if (group->parent != nullptr)
    {
        KitVector<ChannelGroup::Impl*>& siblings = group->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    }
    // Units added below the head stay alive (their owner releases them) but
    // leave the group's chain.
    DSP::Impl* unit = group->head;
    // Walks from the head along the first inputs to mixTarget. When both are the same unit the
    // loop does not run, and FreeUnit below does the disconnecting.
    while (unit != nullptr && unit != group->mixTarget)
    {
        // Read before the unit is disconnected, because DisconnectUnit empties its inputs and the
        // way down the chain would be gone.
        DSP::Impl* next = unit->inputs.empty() ? nullptr : unit->inputs[0];
        DisconnectUnit(*unit);
        unit = next;
    }
    if (group->mixTarget != group->head && group->mixTarget != nullptr)
        DisconnectUnit(*group->mixTarget);
    FreeUnit(group->head);
    groups.erase(std::remove(groups.begin(), groups.end(), group), groups.end());
    KitDelete(group);
}

// Moves a channel into a group, whether or not it was in one. It has to leave the old unit first:
// listed among two units' inputs, its block would be added to the sum twice.
void System::Impl::AttachChannel(Channel::Impl& channel, ChannelGroup::Impl& group)
{
    DisconnectUnit(*channel.unit);
    channel.group = &group;
    channel.unit->output = group.mixTarget;
    group.mixTarget->inputs.push_back(channel.unit);
}

// Stops a channel in one or two stages. Without an end callback to run, it is freed at once. With
// one, it stays in use and marked as ended until update() has called back. Passing false skips the
// callback. Stopping an unused channel does nothing.
void System::Impl::StopChannel(Channel::Impl& channel, bool callback)
{
    if (!channel.inUse)
        return;
    channel.playing = false;
    // AssignVoices scans this array instead of the channels, so it has to change together with
    // playing.
    sounding[static_cast<size_t>(channel.index)] = 0;
    channel.ended = callback && channel.endCallback != nullptr;
    DisconnectUnit(*channel.unit);
    if (!channel.ended)
    {
        channel.inUse = false;
        channel.sound = nullptr;
        // A handle carries the generation it was made with. Raising the number tells handles of
        // the finished sound apart from the channel's next use.
        ++channel.generation;
    }
}

// A pause anywhere up the chain counts, so pausing a group silences the groups nested in it
// without touching their own flags.
bool System::Impl::GroupPaused(const ChannelGroup::Impl* group) const
{
    for (; group != nullptr; group = group->parent)
    {
        if (group->paused)
            return true;
    }
    return false;
}

// Multiplies the channel's volume with those of its group and all groups above it, then with the
// 3D distance gain. For example 0.5 in a group at 0.5 below a master at 1 gives 0.25. A mute
// anywhere on the way gives 0.
float System::Impl::ChannelGain(const Channel::Impl& channel)
{
    if (channel.mute)
        return 0.0f;
    double gain = channel.volume;
    for (const ChannelGroup::Impl* group = channel.group; group != nullptr; group = group->parent)
    {
        if (group->mute)
            return 0.0f;
        gain *= group->volume;
    }
    if ((channel.mode & kMode3D) != 0)
    {
        const double dx = channel.position3D.x - listenerPosition.x;
        const double dy = channel.position3D.y - listenerPosition.y;
        const double dz = channel.position3D.z - listenerPosition.z;
        const float distance = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
        // The callback replaces the built-in curve entirely, and its answer is held between 0 and
        // 1. It runs during mixing, with the system's mutex held, and may be asked more than once
        // per block for a voice.
        if (rolloffCallback != nullptr)
            gain *= Clamp01(rolloffCallback(channel.handle, distance));
        else
        {
            // Inverse distance: with a minimum of 1, distance 4 gives 1/4, and anything nearer
            // than 1 gives full gain. Past the maximum the gain stops falling. The lower bound on
            // d prevents a division by zero when the minimum is 0.
            const float d = std::clamp(distance, channel.minDistance, channel.maxDistance);
            gain *= channel.minDistance / std::max(d, 1e-6f);
        }
    }
    return static_cast<float>(gain);
}

// ---------------------------------------------------------------------------
// Mixing.

void System::Impl::AssignVoices()
{
    // The most important playing channels (lowest priority value, then the
    // loudest) get the real voices; the rest run virtually.
    voiceOrder.clear();
    for (size_t i = 0; i < sounding.size(); ++i)
    {
        if (sounding[i] != 0)
        {
            Channel::Impl* channel = channels[i];
            // Stored for the sort below, and also read by playSound when it looks for a channel to
            // take over, so that choice rests on the last mixed block.
            channel->audibility = ChannelGain(*channel);
            voiceOrder.push_back(channel->index);
        }
    }
    // With enough real voices for all, nothing needs sorting. The flag is still cleared, since a
    // channel may have been virtual in the block before.
    if (static_cast<int>(voiceOrder.size()) <= softwareChannels)
    {
        for (int index : voiceOrder)
            channels[static_cast<size_t>(index)]->isVirtual = false;
        return;
    }
    std::sort(voiceOrder.begin(), voiceOrder.end(),
              [this](int a, int b)
              {
                  const Channel::Impl& ca = *channels[static_cast<size_t>(a)];
                  const Channel::Impl& cb = *channels[static_cast<size_t>(b)];
                  if (ca.priority != cb.priority)
                      return ca.priority < cb.priority;
                  // Suppose two real voices and three channels: priority 0, and two of priority
                  // 128 with audibility 0.8 and 0.2. The channel at 0.2 goes virtual.
                  if (ca.audibility != cb.audibility)
                      return ca.audibility > cb.audibility;
                  // The index settles full ties, so equally important voices keep their order from
                  // block to block and do not flip between real and virtual.
                  return a < b;
              });
    for (size_t i = 0; i < voiceOrder.size(); ++i)
        channels[static_cast<size_t>(voiceOrder[i])]->isVirtual = static_cast<int>(i) >= softwareChannels;
}

namespace
{
// Adds `frames` frames of a voice's samples to the output, as the frame by
// frame mix adds them when no frame needs interpolating.
void CopyFrames(const float* pcm, int srcChannels, float* out, int width, unsigned int frames, float gain,
                float left, float right)
{
    // left and right already contain the gain, so the stereo paths for mono sources do not
    // multiply by it again. Outputs beyond the first two get nothing from a mono source.
    if (srcChannels == 1)
    {
        if (width == 2)
        {
            // Stereo, the usual output, with its stride known: the loop is vectorised.
            for (unsigned int f = 0; f < frames; ++f)
            {
                out[2 * static_cast<size_t>(f)] += pcm[f] * left;
                out[2 * static_cast<size_t>(f) + 1] += pcm[f] * right;
            }
        }
        else if (width > 2)
        {
            for (unsigned int f = 0; f < frames; ++f)
            {
                float* frame = out + static_cast<size_t>(f) * static_cast<size_t>(width);
                frame[0] += pcm[f] * left;
                frame[1] += pcm[f] * right;
            }
        }
        else
        {
            for (unsigned int f = 0; f < frames; ++f)
                out[f] += pcm[f] * gain;
        }
        return;
    }
    // With equal channel counts the layouts match sample for sample, so one flat loop does. Pan
    // has no effect on sources with several channels.
    if (srcChannels == width)
    {
        const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(width);
        for (size_t s = 0; s < samples; ++s)
            out[s] += pcm[s] * gain;
        return;
    }
    // With differing counts, the channels both sides have are added in order and the rest is
    // dropped or left as it was. Six channels into two keep the first two.
    const int shared = std::min(srcChannels, width);
    for (unsigned int f = 0; f < frames; ++f)
    {
        const float* a = pcm + static_cast<size_t>(f) * static_cast<size_t>(srcChannels);
        float* frame = out + static_cast<size_t>(f) * static_cast<size_t>(width);
        for (int c = 0; c < shared; ++c)
            frame[c] += a[c] * gain;
    }
}
} // namespace

// Fills one block for a voice and moves its play position. False means that nothing of the sound
// was played, and ProcessUnit then skips the block. A virtual or fully quiet voice still moves on
// and returns true with a block of zeros.
bool System::Impl::RenderVoice(Channel::Impl& channel, float* out, unsigned int frames)
{
    const int width = outputChannels;
    // Cleared before any early return, since the mixing below adds to the buffer instead of
    // overwriting it.
    std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(width), 0.0f);
    Sound::Impl* sound = channel.sound;
    if (!channel.playing || sound == nullptr || sound->lengthFrames == 0)
        return false;
    if (channel.paused || GroupPaused(channel.group))
        return false;
    const uint64_t blockStart = clock.load(std::memory_order_relaxed);
    // The block's frames before the start tick stay silent; the end and
    // pause ticks cut it short.
    unsigned int first = 0;
    if (channel.startTick > blockStart)
    {
        // With a block of 512 frames starting at 1024, a start tick of 1100 gives first = 76. A
        // tick of 1536 or later leaves the whole block silent and the position unmoved.
        if (channel.startTick - blockStart >= frames)
            return false;
        first = static_cast<unsigned int>(channel.startTick - blockStart);
    }
    unsigned int limit = frames;
    bool ends = false;
    bool pauses = false;
    // Zero means no end tick. A tick already past gives a limit of 0, so the voice stops without
    // playing. A tick exactly at the block's end is left to the next block.
    if (channel.endTick != 0 && channel.endTick < blockStart + frames)
    {
        limit = channel.endTick > blockStart ? static_cast<unsigned int>(channel.endTick - blockStart) : 0;
        ends = true;
    }
    // Compared with the limit the end tick may have lowered, so the earlier of the two wins and a
    // tie goes to the end. From block start 1000, end tick 1300 and pause tick 1200 give limit 200
    // and a pause.
    if (channel.pauseTick != 0 && channel.pauseTick < blockStart + limit)
    {
        limit =
            channel.pauseTick > blockStart ? static_cast<unsigned int>(channel.pauseTick - blockStart) : 0;
        ends = false;
        pauses = true;
    }
    const float gain = ChannelGain(channel);
    const int srcChannels = std::max(1, sound->channels);
    // Source frames per output frame. A sound of 22050 Hz on a 44100 Hz output gives 0.5, so every
    // second output frame falls halfway between two source frames.
    const double step = static_cast<double>(channel.frequency) / static_cast<double>(sampleRate);
    const bool loop = (channel.mode & kModeLoopNormal) != 0 && channel.loopCount != 0;
    const unsigned int length = sound->lengthFrames;
    // Both loop points are forced into the sound and into order, so loopLength is at least 1 and a
    // wrap always moves the position back. The loop end is inclusive.
    const unsigned int loopEnd = std::min(channel.loopEnd, length - 1);
    const unsigned int loopStart = std::min(channel.loopStart, loopEnd);
    const double wrapAt = static_cast<double>(loopEnd) + 1.0;
    // For a loop from 100 to 299, wrapAt is 300 and loopLength is 200.
    const double loopLength = static_cast<double>(loopEnd + 1 - loopStart);
    const float* pcm = sound->pcm.data();
    // Pan law for mono sources on two or more outputs: linear, centre 1/1.
    const float left = (channel.pan <= 0.0f ? 1.0f : 1.0f - channel.pan) * gain;
    // Panning lowers the far side and never raises the near one. Pan 0.25 at gain 0.8 gives left
    // 0.6 and right 0.8.
    const float right = (channel.pan >= 0.0f ? 1.0f : 1.0f + channel.pan) * gain;
    // When false, sample work is skipped but the position still advances, so a virtual voice that
    // becomes real again is where it would have been.
    const bool audible = !channel.isVirtual && gain != 0.0f;
    // At the output rate on a whole frame no frame needs interpolating: the
    // frames up to the loop end (or the sound's end) are copied in one run
    // and the loop and end tests run once at its end. The result is the same
    // as stepping frame by frame.
    const bool copyRuns = step == 1.0 && s_CopyRuns.load(std::memory_order_relaxed);
    const unsigned int runEnd = loop ? loopEnd + 1 : length;
    for (unsigned int f = first; f < limit;)
    {
        const double position = channel.position;
        unsigned int advanced = 1;
        // The last condition keeps the subtraction of unsigned numbers below from wrapping round,
        // and makes each run at least one frame long, so the loop always gets on.
        if (copyRuns && position == std::floor(position) && position < static_cast<double>(runEnd))
        {
            const unsigned int i0 = static_cast<unsigned int>(position);
            // From frame 900 with the run's end at 1000 and 512 output frames left, 100 frames are
            // copied; after a wrap the next run fills from the remaining 412.
            advanced = std::min(limit - f, runEnd - i0);
            if (audible)
                CopyFrames(pcm + static_cast<size_t>(i0) * static_cast<size_t>(srcChannels), srcChannels,
                           out + static_cast<size_t>(f) * static_cast<size_t>(width), width, advanced, gain,
                           left, right);
            channel.position += static_cast<double>(advanced);
        }
        else
        {
            if (audible)
            {
                const unsigned int i0 = static_cast<unsigned int>(position);
                const float t = static_cast<float>(position - i0);
                const float* a = pcm + static_cast<size_t>(i0) * static_cast<size_t>(srcChannels);
                float* frame = out + static_cast<size_t>(f) * static_cast<size_t>(width);
                if (t == 0.0f)
                    CopyFrames(a, srcChannels, frame, width, 1, gain, left, right);
                else
                {
                    // In a loop, the neighbour of the last frame is the loop's first, so the
                    // interpolation runs smoothly across the seam.
                    unsigned int i1 = i0 + 1;
                    if (loop && i1 > loopEnd)
                        i1 = loopStart;
                    // After the sound's last frame there is no neighbour; zero is used in its
                    // place, which fades to silence and keeps from reading past the samples.
                    const bool hasNext = i1 < length;
                    const float* b = pcm + static_cast<size_t>(i1) * static_cast<size_t>(srcChannels);
                    if (srcChannels == 1)
                    {
                        const float value = a[0] + ((hasNext ? b[0] : 0.0f) - a[0]) * t;
                        if (width >= 2)
                        {
                            frame[0] += value * left;
                            frame[1] += value * right;
                        }
                        else
                            frame[0] += value * gain;
                    }
                    else
                    {
                        const int shared = std::min(srcChannels, width);
                        for (int c = 0; c < shared; ++c)
                            frame[c] += (a[c] + ((hasNext ? b[c] : 0.0f) - a[c]) * t) * gain;
                    }
                }
            }
            channel.position += step;
        }
        f += advanced;
        // The wrap is taken on reaching the frame after the loop end: with a
        // strict test, a loop end past 2^24 frames (where the tolerance is
        // below the position's precision) read the frame after it.
        if (loop && channel.position >= wrapAt - 1e-9)
        {
            // Subtracting the length, instead of jumping to loopStart, keeps the fraction: with a
            // loop from 100 to 299, position 300.25 becomes 100.25 and the pitch stays even across
            // the seam.
            channel.position -= loopLength;
            // Negative counts are not lowered, so the -1 that playSound sets loops without end.
            if (channel.loopCount > 0)
                --channel.loopCount;
        }
        else if (!loop && channel.position >= static_cast<double>(length))
        {
            // Returns true so that the frames already written are still heard; the rest of the
            // block stays zero. The voice's unit has just left its output's inputs, which
            // ProcessUnit allows for.
            StopChannel(channel, true);
            return true;
        }
    }
    // Reached when the sound did not run out first. The pause tick is cleared because it lies in
    // the past from now on, and would pause the voice again as soon as it resumed.
    if (ends)
        StopChannel(channel, true);
    else if (pauses)
    {
        channel.paused = true;
        channel.pauseTick = 0;
    }
    return true;
}

// Renders a unit after its inputs, recursively, and leaves the result in unit.block with
// unit.silent saying whether to mix it. The block may point into an input's buffer, so it is valid
// for the current mix alone.
void System::Impl::ProcessUnit(DSP::Impl& unit, unsigned int frames)
{
    const uint64_t now = clock.load(std::memory_order_relaxed);
    // The clock moves on after the whole block, so its value identifies the block. The mark is set
    // before the inputs are visited, so a unit met again in the same block returns at once.
    if (unit.processedAt == now)
        return;
    unit.processedAt = now;
    const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(outputChannels);
    unit.block = unit.out.data();
    if (unit.kind == UnitKind::Voice)
    {
        unit.silent = !RenderVoice(*unit.voice, unit.out.data(), frames);
        return;
    }
    // The inputs' sum: a callback reads it from the input block; a mixer
    // passes the one input that sounds on as it is, or the sum of several in
    // its output block; the reverb's output block stays silent. Silent inputs
    // are skipped.
    const bool reads = unit.kind == UnitKind::Custom && !unit.bypass && unit.description.read != nullptr;
    float* sum = reads || unit.kind == UnitKind::Reverb ? unit.in.data() : unit.out.data();
    float* single = nullptr;
    int sounding = 0;
    // Inputs may disconnect themselves while rendering (a voice that ends).
    for (size_t i = 0; i < unit.inputs.size(); ++i)
    {
        DSP::Impl* input = unit.inputs[i];
        ProcessUnit(*input, frames);
        if (input->active && !input->silent)
        {
            if (sounding == 0)
                single = input->block;
            else
            {
                // A sum is started with the second sounding input. The first was merely
                // remembered, so its samples have to be copied in before anything is added.
                if (sounding == 1)
                    std::copy(single, single + samples, sum);
                const float* source = input->block;
                for (size_t s = 0; s < samples; ++s)
                    sum[s] += source[s];
            }
            ++sounding;
        }
        // When an input has removed itself, the next one has moved to index i, so i steps back to
        // avoid skipping it. At i = 0 the unsigned value wraps round, and the loop's increment
        // brings it back to 0.
        if (i < unit.inputs.size() && unit.inputs[i] != input)
            --i;
    }
    // The inputs have been rendered by now, so voices below still advance and end on time although
    // their sound goes no further.
    if (unit.kind == UnitKind::Reverb)
    {
        // The environmental reverb is not modelled: it stays silent.
        unit.silent = true;
        return;
    }
    // Covers mixers, and also custom units that are bypassed or have no read callback: they act as
    // plain sums.
    if (!reads)
    {
        if (sounding == 0)
            std::fill(sum, sum + samples, 0.0f);
        else if (sounding == 1)
            unit.block = single;
        unit.silent = sounding == 0;
        return;
    }
    // The one sounding input's block is read where it is; several are summed
    // in the input block.
    float* inputBlock = sum;
    if (sounding == 0)
        std::fill(sum, sum + samples, 0.0f);
    else if (sounding == 1)
        inputBlock = single;
    // A callback may sound from silence.
    unit.silent = false;
    // Set again before each read, so a change of the description's user data reaches the callback
    // with the next block.
    unit.state.plugindata = unit.description.userdata;
    // The output starts as the input: a callback that writes nothing passes
    // the sound through instead of leaving an old block.
    std::copy(inputBlock, inputBlock + samples, unit.out.data());
    const Result result = unit.description.read(&unit.state, inputBlock, unit.out.data(), frames,
                                                outputChannels, outputChannels);
    // On failure the callback may have written part of a block, so the input is copied again and
    // the sound passes unchanged.
    if (result != kOk)
        std::copy(inputBlock, inputBlock + samples, unit.out.data());
}

// Mixes one block of at most dspBufferLength frames. The caller holds the system's mutex. With out
// null the samples are dropped, but voices and clock still move.
void System::Impl::MixBlock(unsigned int frames, float* out)
{
    // Has to come before the units are processed, since RenderVoice reads the virtual flags set
    // here.
    AssignVoices();
    ProcessUnit(*root, frames);
    if (out != nullptr)
        std::copy(root->block, root->block + static_cast<std::ptrdiff_t>(frames) * outputChannels, out);
    // Moved on last: the voices use the clock as the block's start tick, and ProcessUnit uses it
    // to tell blocks apart.
    clock.fetch_add(frames, std::memory_order_relaxed);
}

// Cuts a span to the size of the unit buffers: 2500 frames with a buffer of 1024 are mixed as
// 1024, 1024 and 452. Ticks are handled within each piece, so the cuts do not move starts or ends.
void System::Impl::Mix(unsigned int frames, float* out)
{
    while (frames > 0)
    {
        const unsigned int piece = std::min(frames, dspBufferLength);
        MixBlock(piece, out);
        if (out != nullptr)
            out += static_cast<size_t>(piece) * static_cast<size_t>(outputChannels);
        frames -= piece;
    }
}

// Mixes at the pace of real time for outputs that nobody pulls from, writing to the WAV file when
// there is one, until Close sets outputStop.
void System::Impl::OutputThreadMain()
{
    const auto start = std::chrono::steady_clock::now();
    uint64_t mixed = 0;
    while (!outputStop.load(std::memory_order_acquire))
    {
        {
            // Held for one block and released before the sleep, so other threads get their calls
            // in between blocks.
            std::lock_guard<std::recursive_mutex> lock(mutex);
            MixBlock(dspBufferLength, mixBuffer.data());
            if (wavFile != nullptr)
                sf_writef_float(static_cast<SNDFILE*>(wavFile), mixBuffer.data(), dspBufferLength);
        }
        mixed += dspBufferLength;
        // The due time is worked out from the total mixed since the start, so rounding and late
        // wake-ups do not add up. At 48000 Hz, 1024 frames are due after about 21.33 ms. A thread
        // that is late does not sleep until it has caught up.
        const auto due = start + std::chrono::nanoseconds(static_cast<int64_t>(
                                     mixed * 1000000000ull / static_cast<uint64_t>(sampleRate)));
        std::this_thread::sleep_until(due);
    }
}

// The span from the mix written so far to the writer clock's time, mixed and
// written a DSP buffer at most at a time; nothing when the clock stands at or
// behind it.
void System::Impl::WriteUpToClock()
{
    // The writer clock gives the total time since the output began, not the time since the last
    // call, since it is compared with the system's whole frame count.
    const double seconds = writerClock();
    // Written as a negated comparison so that a NaN is turned away too, along with zero and
    // negative times.
    if (!(seconds > 0.0))
        return;
    // At 0.05 s and 48000 Hz, 2400 frames are due. With the clock at 1024 and a buffer of 1024,
    // pieces of 1024 and 352 are written.
    const uint64_t due = static_cast<uint64_t>(std::llround(seconds * static_cast<double>(sampleRate)));
    for (uint64_t mixed = clock.load(std::memory_order_relaxed); mixed < due;)
    {
        const unsigned int piece =
            static_cast<unsigned int>(std::min<uint64_t>(due - mixed, dspBufferLength));
        MixBlock(piece, mixBuffer.data());
        if (wavFile != nullptr)
            sf_writef_float(static_cast<SNDFILE*>(wavFile), mixBuffer.data(), piece);
        mixed += piece;
    }
}

void SetWavWriterClock(WavWriterClock writerClock)
{
    s_WavWriterClock.store(writerClock, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// System.

Result System::Impl::Init(int channelCount, void* extra)
{
    (void)extra;
    // Runs under the mutex taken by System::init. The settings with an initialized check are fixed
    // from here until Close.
    if (initialized)
        return kErrInvalidParam;
    if (Result fault = CheckFault(KitCall::Init))
        return fault;
    if (channelCount <= 0 || channelCount > 4095)
        return kErrInvalidParam;
    // The requested output is kept apart from the resolved one, so a later Init after Close
    // resolves autodetect afresh.
    activeOutput = output;
    if (activeOutput == kOutputAutodetect)
    {
        TestSwitches& switches = Switches();
        std::lock_guard<std::mutex> lock(switches.mutex);
        activeOutput = switches.driverCount > 0 ? switches.driverOutput : kOutputNoSound;
    }
    if (activeOutput == kOutputWavWriter)
    {
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = outputChannels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        wavFile = sf_open(outputFile.c_str(), SFM_WRITE, &info);
        // Fails before any channel or unit exists, so nothing has to be undone and Init may be
        // tried again.
        if (wavFile == nullptr)
            return kErrOutputInit;
        // Samples beyond full scale are clipped, not wrapped.
        sf_command(static_cast<SNDFILE*>(wavFile), SFC_SET_CLIPPING, nullptr, SF_TRUE);
        writerClock = s_WavWriterClock.load(std::memory_order_relaxed);
    }
    maxChannels = channelCount;
    // All channels and their voice units are made up front and reused, so playSound picks a
    // channel instead of building one.
    for (int i = 0; i < channelCount; ++i)
    {
        Channel::Impl* channel = KitNew<Channel::Impl>();
        channel->system = this;
        channel->index = i;
        channel->unit = NewUnit(UnitKind::Voice, "Channel");
        channel->unit->voice = channel;
        channels.push_back(channel);
    }
    sounding.assign(static_cast<size_t>(channelCount), 0);
    // AssignVoices adds each channel at most once, so with this room reserved it does not allocate
    // while mixing.
    voiceOrder.reserve(static_cast<size_t>(channelCount));
    root = NewUnit(UnitKind::Mixer, "Output");
    master = NewGroup("master");
    // The master's head and the reverb are linked straight to the root, in both directions, as
    // ProcessUnit walks inputs and DisconnectUnit needs the output.
    master->head->output = root;
    root->inputs.push_back(master->head);
    reverb = NewUnit(UnitKind::Reverb, "SFX Reverb");
    reverb->output = root;
    root->inputs.push_back(reverb);
    mixBuffer.assign(static_cast<size_t>(dspBufferLength) * kMaxChannels, 0.0f);
    initialized = true;
    // The thread starts last, when the tree is complete; its first block waits until init()
    // releases the mutex. A WAV writer with a clock gets no thread, because update() does the
    // writing.
    if (activeOutput == kOutputNoSound || (activeOutput == kOutputWavWriter && writerClock == nullptr))
    {
        outputStop.store(false, std::memory_order_release);
        outputThread = std::thread([this] { OutputThreadMain(); });
    }
    return kOk;
}

// Takes everything down in an order where nothing still points at what is freed, and leaves the
// system ready for another Init. Settings such as the sample rate are kept.
Result System::Impl::Close()
{
    // Joined before the mutex is taken, because the output thread needs that mutex to finish its
    // block. A caller that already holds it, for example through lockDSP, would wait here for
    // ever.
    if (outputThread.joinable())
    {
        outputStop.store(true, std::memory_order_release);
        outputThread.join();
    }
    StopLoader();
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (wavFile != nullptr)
    {
        sf_close(static_cast<SNDFILE*>(wavFile));
        wavFile = nullptr;
    }
    // Each round takes the last sound anew, so the loop relies on FreeSound removing it from the
    // list.
    while (!sounds.empty())
        FreeSound(sounds.back());
    // From the back, so the master, made first in Init, goes last and can still take over the
    // channels and children of the others.
    while (!groups.empty())
        FreeGroup(groups.back());
    while (!units.empty())
    {
        DSP::Impl* unit = units.back();
        // A custom unit's owner gets its release call while the unit is still whole; the kit's own
        // units have nothing to release.
        if (unit->kind == UnitKind::Custom && unit->description.release != nullptr)
            unit->description.release(&unit->state);
        FreeUnit(unit);
    }
    for (Channel::Impl* channel : channels)
        KitDelete(channel);
    channels.clear();
    sounding.clear();
    // playSound adds a handle for each sound it starts; they are deleted here, after the channels
    // they refer to are no longer used.
    for (Channel* handle : handles)
        KitDelete(handle);
    handles.clear();
    root = nullptr;
    reverb = nullptr;
    master = nullptr;
    initialized = false;
    writerClock = nullptr;
    // Start, end and pause ticks count from this clock, and so does the writer's span, so the next
    // Init has to begin at zero.
    clock.store(0, std::memory_order_relaxed);
    return kOk;
}

// The System is part of the Impl being deleted, so the pointer is dead once this returns and
// nothing may touch members after the delete.
Result System::release()
{
    m_Impl->Close();
    KitDelete(m_Impl);
    return kOk;
}

Result System::close()
{
    return m_Impl->Close();
}

Result System::init(int maxChannels, uint32_t, void* extraDriverData)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    return m_Impl->Init(maxChannels, extraDriverData);
}

// Meant to be called regularly: it delivers the device list and end callbacks on the calling
// thread, with the recursive mutex held, so a callback may call back into the kit. Ended channels
// stay occupied until this runs.
Result System::update()
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (m_Impl->deviceListChanged)
    {
        // Cleared before the callback, so a change signalled while it runs is kept for the next
        // update.
        m_Impl->deviceListChanged = false;
        if (m_Impl->systemCallback != nullptr)
            m_Impl->systemCallback(this, kSystemCallbackDeviceListChanged, nullptr, nullptr);
    }
    if (!m_Impl->initialized)
        return kOk;
    // The writer's span up to its clock first: the voices that end in it
    // report below.
    if (m_Impl->writerClock != nullptr)
        m_Impl->WriteUpToClock();
    for (Channel::Impl* channel : m_Impl->channels)
    {
        if (!channel->ended)
            continue;
        // Cleared first, and callback and handle are copied, so the call does not depend on what
        // the callback changes in the channel.
        channel->ended = false;
        ChannelEndCallback callback = channel->endCallback;
        Channel* handle = channel->handle;
        // The handle still answers inside the callback (its user data).
        callback(handle);
        // The second half of what StopChannel put off: the channel becomes free, and the raised
        // generation makes the old handle stale.
        channel->sound = nullptr;
        channel->inUse = false;
        ++channel->generation;
    }
    return kOk;
}

Result System::setOutput(OutputType output)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (Result fault = CheckFault(KitCall::SetOutput))
        return fault;
    if (m_Impl->initialized)
        return kErrInvalidParam;
    m_Impl->output = output;
    return kOk;
}

// Before Init and after Close this gives the requested output; in between it gives the one in use,
// so autodetect shows up as what it resolved to.
Result System::getOutput(OutputType* output)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    *output = m_Impl->initialized ? m_Impl->activeOutput : m_Impl->output;
    return kOk;
}

Result System::setOutputFileName(const char* path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (m_Impl->initialized || path == nullptr)
        return kErrInvalidParam;
    m_Impl->outputFile = path;
    return kOk;
}

// The test driver count matters for autodetect alone; any other output reports a single driver.
Result System::getNumDrivers(int* count)
{
    if (Result fault = CheckFault(KitCall::GetNumDrivers))
        return fault;
    TestSwitches& switches = Switches();
    std::lock_guard<std::mutex> lock(switches.mutex);
    *count = m_Impl->output == kOutputAutodetect ? switches.driverCount : 1;
    return kOk;
}

Result System::getDriver(int* driver)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    *driver = m_Impl->driver;
    return kOk;
}

Result System::setDriver(int driver)
{
    if (Result fault = CheckFault(KitCall::SetDriver))
        return fault;
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (driver < 0)
        return kErrInvalidParam;
    m_Impl->driver = driver;
    return kOk;
}

Result System::getDriverCaps(int, uint32_t* caps, int* minFrequency, int* maxFrequency, int* speakerMode)
{
    if (Result fault = CheckFault(KitCall::GetDriverCaps))
        return fault;
    TestSwitches& switches = Switches();
    std::lock_guard<std::mutex> lock(switches.mutex);
    if (caps != nullptr)
        *caps = 0;
    if (minFrequency != nullptr)
        *minFrequency = 8000;
    if (maxFrequency != nullptr)
        *maxFrequency = 192000;
    // The test driver's speaker mode is reported under autodetect with at least one driver;
    // otherwise it is mode 2. Each out pointer may be null when the caller does not want that
    // value.
    if (speakerMode != nullptr)
        *speakerMode =
            m_Impl->output == kOutputAutodetect && switches.driverCount > 0 ? switches.driverSpeakerMode : 2;
    return kOk;
}

// The channel count is derived here and stored with the mode, so the two must be set together.
// Both are locked once initialized, since the file format and mixing stride depend on them.
Result System::setSpeakerMode(int speakerMode)
{
    if (Result fault = CheckFault(KitCall::SetSpeakerMode))
        return fault;
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (m_Impl->initialized || speakerMode < 1 || speakerMode > 7)
        return kErrInvalidParam;
    m_Impl->speakerMode = speakerMode;
    m_Impl->outputChannels = SpeakerModeChannels(speakerMode);
    return kOk;
}

Result System::getSpeakerMode(int* speakerMode)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    *speakerMode = m_Impl->speakerMode;
    return kOk;
}

Result System::setDSPBufferSize(unsigned int length, int count)
{
    if (Result fault = CheckFault(KitCall::SetDSPBufferSize))
        return fault;
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    // The length sets the size of unit buffers made afterwards, so it cannot change while the
    // system runs. Allowed are 64 to 8192 frames and at least two buffers.
    if (m_Impl->initialized || length < 64 || length > 8192 || count < 2)
        return kErrInvalidParam;
    m_Impl->dspBufferLength = length;
    m_Impl->dspBufferCount = count;
    return kOk;
}

Result System::getDSPBufferSize(unsigned int* length, int* count)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (length != nullptr)
        *length = m_Impl->dspBufferLength;
    if (count != nullptr)
        *count = m_Impl->dspBufferCount;
    return kOk;
}

Result System::setSoftwareFormat(int sampleRate, SoundFormat format, int, int maxInputChannels, int resampler)
{
    if (Result fault = CheckFault(KitCall::SetSoftwareFormat))
        return fault;
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    // Mixing is done in floats throughout, so no other format is accepted. The sample rate is
    // fixed after Init because steps, file header and thread timing are worked out from it.
    if (m_Impl->initialized || sampleRate < 8000 || sampleRate > 192000 || maxInputChannels < 0 ||
        maxInputChannels > kMaxSoundChannels || format != kFormatPCMFloat)
        return kErrInvalidParam;
    m_Impl->sampleRate = sampleRate;
    m_Impl->resampler = resampler;
    return kOk;
}

Result System::getSoftwareFormat(int* sampleRate, SoundFormat* format, int* outputChannels,
                                 int* maxInputChannels, int* resampler, int* bits)
{
    if (Result fault = CheckFault(KitCall::GetSoftwareFormat))
        return fault;
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (sampleRate != nullptr)
        *sampleRate = m_Impl->sampleRate;
    if (format != nullptr)
        *format = kFormatPCMFloat;
    if (outputChannels != nullptr)
        *outputChannels = m_Impl->outputChannels;
    if (maxInputChannels != nullptr)
        *maxInputChannels = kMaxSoundChannels;
    if (resampler != nullptr)
        *resampler = m_Impl->resampler;
    if (bits != nullptr)
        *bits = 32;
    return kOk;
}

// Sets how many voices are really mixed, which may be fewer than the channels given to init. With
// 0, every voice runs virtually.
Result System::setSoftwareChannels(int count)
{
    if (Result fault = CheckFault(KitCall::SetSoftwareChannels))
        return fault;
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (m_Impl->initialized || count < 0 || count > 4095)
        return kErrInvalidParam;
    m_Impl->softwareChannels = count;
    return kOk;
}

// Unlike the other buffer settings this may change after Init. The size is taken in raw bytes and
// no other unit.
Result System::setStreamBufferSize(unsigned int size, TimeUnit unit)
{
    if (Result fault = CheckFault(KitCall::SetStreamBufferSize))
        return fault;
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (size == 0 || unit != kTimeUnitRawBytes)
        return kErrInvalidParam;
    m_Impl->streamBufferSize = size;
    return kOk;
}

Result System::setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read,
                             FileSeekCallback seek, void*, void*, int)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    // The four callbacks are accepted as a full set or not at all, since a file opened by one set
    // could not be read or closed by another. Four nulls clear them.
    const bool any = open != nullptr || close != nullptr || read != nullptr || seek != nullptr;
    const bool all = open != nullptr && close != nullptr && read != nullptr && seek != nullptr;
    if (any && !all)
        return kErrInvalidParam;
    m_Impl->fileOpen = open;
    m_Impl->fileClose = close;
    m_Impl->fileRead = read;
    m_Impl->fileSeek = seek;
    return kOk;
}

Result System::setCallback(SystemCallback callback)
{
    if (Result fault = CheckFault(KitCall::SetCallback))
        return fault;
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    m_Impl->systemCallback = callback;
    return kOk;
}

// A null callback brings back the inverse distance curve in ChannelGain.
Result System::set3DRolloffCallback(Rolloff3DCallback callback)
{
    if (Result fault = CheckFault(KitCall::Set3DRolloffCallback))
        return fault;
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    m_Impl->rolloffCallback = callback;
    return kOk;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (dopplerScale < 0.0f || distanceFactor <= 0.0f || rolloffScale < 0.0f)
        return kErrInvalidParam;
    m_Impl->dopplerScale = dopplerScale;
    m_Impl->distanceFactor = distanceFactor;
    m_Impl->rolloffScale = rolloffScale;
    return kOk;
}

Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    *dopplerScale = m_Impl->dopplerScale;
    *distanceFactor = m_Impl->distanceFactor;
    *rolloffScale = m_Impl->rolloffScale;
    return kOk;
}

// There is one listener, number 0. Null vectors leave the stored value as it is, so the position
// can be moved alone. The new position is heard from the next block on.
Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (listener != 0)
        return kErrInvalidParam;
    if (position != nullptr)
        m_Impl->listenerPosition = *position;
    if (velocity != nullptr)
        m_Impl->listenerVelocity = *velocity;
    if (forward != nullptr)
        m_Impl->listenerForward = *forward;
    if (up != nullptr)
        m_Impl->listenerUp = *up;
    return kOk;
}

Result System::get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward,
                                       Vector* up)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (listener != 0)
        return kErrInvalidParam;
    if (position != nullptr)
        *position = m_Impl->listenerPosition;
    if (velocity != nullptr)
        *velocity = m_Impl->listenerVelocity;
    if (forward != nullptr)
        *forward = m_Impl->listenerForward;
    if (up != nullptr)
        *up = m_Impl->listenerUp;
    return kOk;
}

Result System::getDSPClock(unsigned int* high, unsigned int* low)
{
    // Reads the atomic clock without the mutex, so it does not wait for a block being mixed. The
    // single 64-bit read keeps both halves consistent: 4294967396 gives high 1 and low 100.
    const uint64_t clock = m_Impl->clock.load(std::memory_order_relaxed);
    *high = static_cast<unsigned int>(clock >> 32);
    *low = static_cast<unsigned int>(clock & 0xFFFFFFFFu);
    return kOk;
}

Result System::getChannelsPlaying(int* count)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    int playing = 0;
    for (Channel::Impl* channel : m_Impl->channels)
        playing += channel->inUse && channel->playing ? 1 : 0;
    *count = playing;
    return kOk;
}

Result System::registerCodec(const CodecDescription* description, unsigned int* handle, unsigned int priority)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (description == nullptr || description->open == nullptr)
        return kErrInvalidParam;
    m_Impl->codecs.push_back(RegisteredCodec{*description, priority});
    // A lower priority value comes first, and the stable sort keeps codecs of equal priority in
    // the order they were registered.
    std::stable_sort(m_Impl->codecs.begin(), m_Impl->codecs.end(),
                     [](const RegisteredCodec& a, const RegisteredCodec& b)
                     { return a.priority < b.priority; });
    // The number of codecs so far, not a position in the sorted list: the third codec gets 3
    // wherever it ends up.
    if (handle != nullptr)
        *handle = static_cast<unsigned int>(m_Impl->codecs.size());
    return kOk;
}

// Finds a channel, resets it to the sound's defaults and attaches it to the master group. An index
// of zero or more demands that very channel and cuts off what it plays; a negative one lets the
// kit choose.
Result System::playSound(ChannelIndex index, Sound* sound, bool paused, Channel** channelOut)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (channelOut != nullptr)
        *channelOut = nullptr;
    Result fault = kOk;
    // Asked directly and not through CheckFault, so an injected kOk ends the call as well: it
    // reports success with *channelOut null.
    if (ConsumeFault(KitCall::PlaySound, &fault))
        return fault;
    if (!m_Impl->initialized)
        return kErrNotReady;
    if (sound == nullptr)
        return kErrInvalidParam;
    Sound::Impl& source = *sound->impl();
    // The acquire load makes whatever was written before a release store of the ready state
    // visible here, so the sound's fields can be read below.
    if (source.openState.load(std::memory_order_acquire) != kOpenStateReady)
        return kErrNotReady;
    Channel::Impl* chosen = nullptr;
    if (index >= 0)
    {
        if (index >= m_Impl->maxChannels)
            return kErrInvalidParam;
        chosen = m_Impl->channels[static_cast<size_t>(index)];
    }
    else
    {
        for (Channel::Impl* channel : m_Impl->channels)
        {
            if (!channel->inUse)
            {
                chosen = channel;
                break;
            }
        }
        if (chosen == nullptr)
        {
            // Every voice is busy: the least important one is taken when it
            // matters no more than the new sound.
            for (Channel::Impl* channel : m_Impl->channels)
            {
                // A higher value means less important. Among equal priorities the quieter channel
                // is chosen, by the audibility of the last mixed block.
                if (chosen == nullptr || channel->priority > chosen->priority ||
                    (channel->priority == chosen->priority && channel->audibility < chosen->audibility))
                    chosen = channel;
            }
            // For a new sound of priority 100, a channel at 128 or at 100 is taken over; if the
            // least important channel is at 50, the new sound is refused.
            if (chosen->priority < source.defaultPriority)
                return kErrChannelStolen;
        }
    }
    if (chosen->inUse)
    {
        chosen->ended = false;
        // Noted before StopChannel raises the generation, so it names the use of the channel that
        // was cut off. A pending end callback of the old sound is dropped with the flag above.
        chosen->stolenGeneration = chosen->generation;
        m_Impl->StopChannel(*chosen, false);
    }
    Channel::Impl& channel = *chosen;
    // Every setting is put back, because the channel still holds those of its last sound; a
    // leftover end tick or callback would act on the new one.
    channel.inUse = true;
    channel.playing = true;
    m_Impl->sounding[static_cast<size_t>(channel.index)] = 1;
    channel.ended = false;
    channel.isVirtual = false;
    channel.sound = &source;
    channel.paused = paused;
    channel.volume = source.defaultVolume;
    channel.frequency = source.frequency;
    channel.pan = source.defaultPan;
    channel.priority = source.defaultPriority;
    channel.mute = false;
    channel.position = 0.0;
    channel.startTick = 0;
    channel.endTick = 0;
    channel.pauseTick = 0;
    channel.mode = source.mode;
    channel.loopCount = -1;
    channel.loopStart = source.loopStart;
    channel.loopEnd = source.loopEnd;
    channel.position3D = Vector{};
    channel.velocity3D = Vector{};
    channel.minDistance = 1.0f;
    channel.maxDistance = 10000.0f;
    channel.endCallback = nullptr;
    channel.userData = nullptr;
    // Made after the old sound was stopped, so it carries the new generation. The system owns the
    // handle; the caller must not delete it.
    Channel* handle = KitNew<Channel>(&channel, channel.generation);
    m_Impl->handles.push_back(handle);
    channel.handle = handle;
    m_Impl->AttachChannel(channel, *m_Impl->master);
    if (channelOut != nullptr)
        *channelOut = handle;
    return kOk;
}

// Gives the current handle of a channel. A free channel yields null and kErrInvalidHandle, an
// index out of range kErrInvalidParam.
Result System::getChannel(int index, Channel** channel)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (index < 0 || index >= m_Impl->maxChannels)
        return kErrInvalidParam;
    Channel::Impl* impl = m_Impl->channels[static_cast<size_t>(index)];
    *channel = impl->inUse ? impl->handle : nullptr;
    return impl->inUse ? kOk : kErrInvalidHandle;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (Result fault = CheckFault(KitCall::CreateChannelGroup))
        return fault;
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (!m_Impl->initialized)
        return kErrNotReady;
    ChannelGroup::Impl* impl = m_Impl->NewGroup(name);
    if (impl == nullptr)
        return kErrMemory;
    // A new group mixes into the master until it is added elsewhere.
    impl->parent = m_Impl->master;
    m_Impl->master->children.push_back(impl);
    // Linked to the master's mixTarget and not its head, so units placed between the two also
    // process the new group's sound.
    impl->head->output = m_Impl->master->mixTarget;
    m_Impl->master->mixTarget->inputs.push_back(impl->head);
    *group = &impl->facade;
    return kOk;
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    if (Result fault = CheckFault(KitCall::GetMasterChannelGroup))
        return fault;
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (!m_Impl->initialized)
        return kErrNotReady;
    *group = &m_Impl->master->facade;
    return kOk;
}

// Creates a custom unit around the caller's callbacks. It is not connected yet, so it is not heard
// or read until it is linked into the tree.
Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    if (Result fault = CheckFault(KitCall::CreateDSP))
        return fault;
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (description == nullptr || dsp == nullptr)
        return kErrInvalidParam;
    DSP::Impl* unit = m_Impl->NewUnit(UnitKind::Custom, description->name);
    if (unit == nullptr)
        return kErrMemory;
    // Replaces the whole description, including the name NewUnit has just written; the callbacks
    // come in with it.
    unit->description = *description;
    // The description's user data becomes the unit's.
    unit->state.plugindata = description->userdata;
    unit->userData = description->userdata;
    if (description->create != nullptr)
    {
        // Runs with the mutex held and the unit's state already filled in. If it fails, the unit
        // is freed without its release callback, and *dsp is not written.
        const Result result = description->create(&unit->state);
        if (result != kOk)
        {
            m_Impl->FreeUnit(unit);
            return result;
        }
    }
    *dsp = &unit->facade;
    return kOk;
}

// Builds one of the kit's own kinds, a mixer or the silent reverb. Other types are refused before
// a unit is made.
Result System::createDSPByType(DSPType type, DSP** dsp)
{
    if (Result fault = CheckFault(KitCall::CreateDSP))
        return fault;
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    const char* name = nullptr;
    UnitKind kind = UnitKind::Mixer;
    switch (type)
    {
    case kDSPTypeMixer:
        name = "FMOD Mixer";
        break;
    case kDSPTypeSfxReverb:
        name = "SFX Reverb";
        kind = UnitKind::Reverb;
        break;
    default:
        return kErrUnsupported;
    }
    DSP::Impl* unit = m_Impl->NewUnit(kind, name);
    if (unit == nullptr)
        return kErrMemory;
    *dsp = &unit->facade;
    return kOk;
}

// The root unit, below which the master group and the reverb hang; its block is what each mix
// delivers.
Result System::getDSPHead(DSP** dsp)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (!m_Impl->initialized)
        return kErrNotReady;
    *dsp = &m_Impl->root->facade;
    return kOk;
}

// Holds off mixing and the other locked calls, so several changes to the tree take effect in the
// same block. The mutex is recursive, so the holder may go on calling the system. Each lock needs
// an unlockDSP on the same thread, and close() must wait until then.
Result System::lockDSP()
{
    m_Impl->mutex.lock();
    return kOk;
}

Result System::unlockDSP()
{
    m_Impl->mutex.unlock();
    return kOk;
}

Result System::setUserData(void* data)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    m_Impl->userData = data;
    return kOk;
}

Result System::getUserData(void** data)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    *data = m_Impl->userData;
    return kOk;
}

// Pulls samples by hand, for the manual output alone, where no thread mixes. out needs room for
// frames times the output channels, or may be null to move time on without keeping the sound. End
// callbacks still wait for update().
Result System::advance(unsigned int frames, float* out)
{
    std::lock_guard<std::recursive_mutex> lock(m_Impl->mutex);
    if (!m_Impl->initialized || m_Impl->activeOutput != kOutputManual)
        return kErrUnsupported;
    m_Impl->Mix(frames, out);
    return kOk;
}
} // namespace audiokit
