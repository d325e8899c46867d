/*
 * Runs a script's audio filter as an effect unit of the kit. CreateDSP makes the unit with this
 * object as its user data, and the kit calls ReadCallback for each block, which copies the samples
 * into a managed array, invokes the script and copies the result out. The managed array and the
 * lock around it come from the script buffer manager, so CreateDSP brings that manager up first.
 * The unit starts bypassed, and ReleaseDSP stops a playing source before the unit goes.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"

namespace
{
constexpr const char* kSourcePath = "Runtime/Audio/AudioCustomFilter";
} // namespace

// A macro, so that the logged line number and call text are those of the place of use.
#define FILTER_CHECK(call) CheckKitCall((call), kSourcePath, __LINE__, #call)

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* behaviour)
    : m_SavedBypassState(false), m_DSP(nullptr), m_Behaviour(behaviour), m_PlayingSource(nullptr),
      m_Listener(nullptr)
{
    CreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    ReleaseDSP();
}

void AudioCustomFilter::CreateDSP()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->m_DisableAudio || manager->GetFMODSystem() == nullptr ||
        m_DSP != nullptr)
        return;
    // The buffers exist before the first block reaches a script.
    GetAudioScriptBufferManager();
    audiokit::DSPDescription dspdesc;
    std::memset(&dspdesc, 0, sizeof(dspdesc));
    dspdesc.read = &AudioCustomFilter::ReadCallback;
    dspdesc.userdata = this;
    if (!FILTER_CHECK(GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)))
    {
        // A null pointer marks the unit as absent, so the next GetOrCreateDSP tries again.
        m_DSP = nullptr;
        return;
    }
    m_DSP->setUserData(this);
    m_DSP->setBypass(true);
}

audiokit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    // The source plays this very unit, so it has to stop before the unit is released.
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    FILTER_CHECK(m_DSP->release());
    m_DSP = nullptr;
}

audiokit::Result AudioCustomFilter::ReadCallback(audiokit::DSPState* state, float* in, float* out,
                                                 unsigned int length, int inChannels, int)
{
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(state->plugindata);
    if (filter == nullptr || filter->m_Behaviour == nullptr)
        return audiokit::kOk;
    MonoBehaviour& behaviour = *filter->m_Behaviour;
    if (!behaviour.GetEnabled())
        return audiokit::kOk;
    AudioScriptBufferManager* buffers = GetAudioScriptBufferManagerPtr();
    if (buffers == nullptr)
        return audiokit::kOk;
    // The mixing thread must be known to the scripting runtime before it touches managed objects.
    buffers->AttachScriptingThread();
    // Held until return, so filter callbacks use the managed array and run their scripts one at a
    // time.
    std::lock_guard<std::mutex> lock(buffers->GetFilterMutex());
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingMethodPtr method = behaviour.GetMethod(kAudioFilterRead);
    if (instance == nullptr || method == nullptr)
        return audiokit::kOk;
    // `length` counts samples per channel: 1024 with 2 channels makes 2048 floats.
    const int32_t count = static_cast<int32_t>(length) * inChannels;
    ScriptingArrayPtr array = buffers->GetFilterArray(count);
    if (array == nullptr)
        return audiokit::kOk;
    float* data = static_cast<float*>(ScriptingArrayElementAddress(array, 0, sizeof(float)));
    std::memcpy(data, in, sizeof(float) * static_cast<size_t>(count));
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.AddArray(array);
    invocation.AddInt(inChannels);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // Leaving before the copy keeps a half-processed array out of the output.
    if (exception != nullptr)
    {
        LogScriptingException(exception, behaviour.GetInstanceID(), nullptr);
        return audiokit::kOk;
    }
    std::memcpy(out, data, sizeof(float) * static_cast<size_t>(count));
    return audiokit::kOk;
}
