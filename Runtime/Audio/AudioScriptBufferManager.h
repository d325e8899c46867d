#pragma once

#include <cstdint>
#include <mutex>

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

// The managed float arrays that script filters and script-generated clips
// are handed, made once per kit format and pinned so that a block of the
// usual size costs no managed allocation. The filter mutex serialises the
// filters' read callbacks with CreateBuffers; the PCM mutex does the same for
// the clips' PCM-reading callbacks. Lock order: filter mutex, then PCM mutex.
class AudioScriptBufferManager
{
public:
    static constexpr int32_t kPCMReadLength = 4096;

    AudioScriptBufferManager();
    ~AudioScriptBufferManager();
    AudioScriptBufferManager(const AudioScriptBufferManager&) = delete;
    AudioScriptBufferManager& operator=(const AudioScriptBufferManager&) = delete;

    void CreateBuffers();
    void ReleaseBuffers();
    void RecreateBuffers();

    // The shared array when its length equals the request, else a new one.
    ScriptingArrayPtr GetPCMReadArray(int32_t length);
    ScriptingArrayPtr GetFilterArray(int32_t length);
    int32_t GetFilterArrayLength() const { return m_FilterArrayLength; }

    // Attaches a thread other than the main thread to the stored domain.
    void AttachScriptingThread();

    std::mutex& GetFilterMutex() { return m_FilterMutex; }
    std::mutex& GetPCMMutex() { return m_PCMMutex; }

private:
    ScriptingArrayPtr NewFloatArray(int32_t length) const;

    ScriptingArrayPtr m_PCMReadArray;
    ScriptingGCHandle m_PCMReadHandle;
    int32_t m_PCMReadArrayLength;
    ScriptingArrayPtr m_FilterArray;
    ScriptingGCHandle m_FilterHandle;
    int32_t m_FilterArrayLength;
    ScriptingDomainPtr m_Domain;
    ScriptingClassPtr m_FloatClass;
    ScriptingThreadPtr m_AttachedThread;
    std::mutex m_FilterMutex;
    std::mutex m_PCMMutex;
};

// The manager that the audio manager's filters and clips share, made on
// first use (main thread); DestroyAudioScriptBufferManager frees it when the
// kit stops.
AudioScriptBufferManager& GetAudioScriptBufferManager();
AudioScriptBufferManager* GetAudioScriptBufferManagerPtr();
void DestroyAudioScriptBufferManager();
