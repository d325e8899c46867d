#pragma once

// AsyncOperation: the scripts' handle of a background operation of the core
// (a scene load, a bundle load). The managed object owns one reference of the
// native operation through its native-handle field.

#include "Platform/Zembla/Object.h"
#include "managed/OrvexEngine/WebBindingSignatures.h"

namespace OrvexEngine
{
class AsyncOperation : public zembla::Object
{
    ZEMBLA_CLASS(AsyncOperation, zembla::Object)
public:
    // Drops the reference once, when the finaliser runs.
    void Finalize()
    {
        if (m_Ptr != nullptr)
            InternalDestroy();
    }

    // Binding wrappers.
    void InternalDestroy();
    bool get_isDone();
    float get_progress();
    int32_t get_priority();
    // A negative priority is logged and stored as 0.
    void set_priority(int32_t priority);
    bool get_allowSceneActivation();
    void set_allowSceneActivation(bool allow);

    // The native operation.
    void* m_Ptr;
};
static_assert(offsetof(AsyncOperation, m_Ptr) == zembla::kObjectHeaderSize, "the native-handle field comes first");

struct Application
{
    static bool get_isPlaying();
    static bool get_isEditor();
    // 8 in the player on this platform.
    static int32_t get_platform();
    // Records a screenshot request for the file name in the documents folder.
    static void CaptureScreenshot(zembla::Ref<zembla::String> fileName, int32_t superSize);
    static zembla::Ref<zembla::String> get_dataPath();
    // The documents folder, "" when there is none.
    static zembla::Ref<zembla::String> get_persistentDataPath();
    static void OpenURL(zembla::Ref<zembla::String> url);
    static void set_targetFrameRate(int32_t frameRate);
    static void SetLogCallbackDefined(bool defined);
    // 0 not reachable, 1 carrier data network, 2 local network.
    static int32_t get_internetReachability();
};
} // namespace OrvexEngine
