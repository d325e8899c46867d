/*
 * Owns the managed float arrays that carry sample blocks between the mixer's callbacks and script
 * code, held by one process-wide manager. Creation asks the kit for its block size and channel
 * count, then allocates and pins one array for clips and one for filters under both mutexes;
 * release frees the pins under the same mutexes. The getters take no lock, so the caller holds the
 * matching mutex while it uses the array. After a change of the kit's format, RecreateBuffers
 * brings the filter length back in step.
 */
#include "Runtime/Audio/AudioScriptBufferManager.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"

namespace
{
AudioScriptBufferManager* s_BufferManager = nullptr;

bool RunsWithoutSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager == nullptr || manager->m_DisableAudio || manager->GetFMODSystem() == nullptr;
}
} // namespace

AudioScriptBufferManager& GetAudioScriptBufferManager()
{
    if (s_BufferManager == nullptr)
        s_BufferManager = ORVEX_NEW(AudioScriptBufferManager, kMemAudio)();
    return *s_BufferManager;
}

AudioScriptBufferManager* GetAudioScriptBufferManagerPtr()
{
    return s_BufferManager;
}

void DestroyAudioScriptBufferManager()
{
    ORVEX_DELETE(s_BufferManager, kMemAudio);
    // Cleared so that the next GetAudioScriptBufferManager call builds a new manager instead of
    // returning the freed one.
    s_BufferManager = nullptr;
}

AudioScriptBufferManager::AudioScriptBufferManager()
    : m_PCMReadArray(nullptr), m_PCMReadHandle(0), m_PCMReadArrayLength(0), m_FilterArray(nullptr),
      m_FilterHandle(0), m_FilterArrayLength(0), m_Domain(nullptr), m_FloatClass(nullptr),
      m_AttachedThread(nullptr)
{
    CreateBuffers();
}

AudioScriptBufferManager::~AudioScriptBufferManager()
{
    ReleaseBuffers();
}

ScriptingArrayPtr AudioScriptBufferManager::NewFloatArray(int32_t length) const
{
    // The class is unknown until CreateBuffers has found a scripting domain, so a request before
    // that gets null.
    if (m_FloatClass == nullptr)
        return nullptr;
    return ScriptingArrayNew(m_FloatClass, sizeof(float), length);
}

void AudioScriptBufferManager::CreateBuffers()
{
    if (RunsWithoutSound())
        return;
    // The kit is asked before the filter mutex is taken: the mixer holds the
    // kit's own lock while it runs the filters' callbacks, which take it.
    audiokit::System* system = GetAudioManager().GetFMODSystem();
    unsigned int bufferLength = 0;
    int bufferCount = 0;
    system->getDSPBufferSize(&bufferLength, &bufferCount);
    // The kit hands a unit in a channel group its blocks at the output's
    // channel count (whatever the maximum input channel count it reports), so
    // that is the layout of the usual block the pinned array serves.
    int outputChannels = 0;
    system->getSoftwareFormat(nullptr, nullptr, &outputChannels, nullptr, nullptr, nullptr);
    std::lock_guard<std::mutex> filterLock(m_FilterMutex);
    std::lock_guard<std::mutex> pcmLock(m_PCMMutex);
    ScriptingDomainPtr domain = ScriptingGetDomain();
    if (domain == nullptr)
        return;
    m_Domain = domain;
    m_FloatClass = GetScriptingManager().GetCoreClasses().single;
    m_PCMReadArray = NewFloatArray(kPCMReadLength);
    if (m_PCMReadArray != nullptr)
    {
        m_PCMReadHandle = ScriptingGCHandleNewPinned(reinterpret_cast<ScriptingObjectPtr>(m_PCMReadArray));
        m_PCMReadArrayLength = kPCMReadLength;
    }
    // One float per frame and channel: a block of 1024 frames at 2 channels needs 2048.
    const int32_t filterLength = static_cast<int32_t>(bufferLength) * outputChannels;
    m_FilterArray = NewFloatArray(filterLength);
    if (m_FilterArray != nullptr)
    {
        m_FilterHandle = ScriptingGCHandleNewPinned(reinterpret_cast<ScriptingObjectPtr>(m_FilterArray));
        m_FilterArrayLength = filterLength;
    }
}

void AudioScriptBufferManager::ReleaseBuffers()
{
    // Sound may have been turned off after the arrays were made, so the early exit also requires
    // that there is nothing left to free.
    if (RunsWithoutSound() && m_PCMReadArray == nullptr && m_FilterArray == nullptr)
        return;
    std::lock_guard<std::mutex> filterLock(m_FilterMutex);
    std::lock_guard<std::mutex> pcmLock(m_PCMMutex);
    if (m_PCMReadArray != nullptr)
        ScriptingGCHandleFree(m_PCMReadHandle);
    if (m_FilterArray != nullptr)
        ScriptingGCHandleFree(m_FilterHandle);
    m_PCMReadArray = nullptr;
    m_PCMReadHandle = 0;
    m_PCMReadArrayLength = 0;
    m_FilterArray = nullptr;
    m_FilterHandle = 0;
    m_FilterArrayLength = 0;
}

void AudioScriptBufferManager::RecreateBuffers()
{
    // Both locks are dropped between the two calls. A request in that gap finds no shared array
    // and gets a new one, since ReleaseBuffers keeps the float class.
    ReleaseBuffers();
    CreateBuffers();
}

ScriptingArrayPtr AudioScriptBufferManager::GetPCMReadArray(int32_t length)
{
    if (m_PCMReadArray != nullptr && m_PCMReadArrayLength == length)
        return m_PCMReadArray;
    return NewFloatArray(length);
}

ScriptingArrayPtr AudioScriptBufferManager::GetFilterArray(int32_t length)
{
    if (m_FilterArray != nullptr && m_FilterArrayLength == length)
        return m_FilterArray;
    return NewFloatArray(length);
}

void AudioScriptBufferManager::AttachScriptingThread()
{
    // A thread that already has a scripting thread is left alone, so this can be called at the
    // start of every callback.
    if (CurrentThread::IsMainThread() || m_Domain == nullptr || ScriptingThreadCurrent() != nullptr)
        return;
    m_AttachedThread = ScriptingThreadAttach(m_Domain);
}
