#pragma once

// Application: the scripts' view of the running application (platform,
// folders, links, frame rate, log callback, reachability, screenshots).

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Logger.h"
#include "managed/OrvexEngine/WebBindingSignatures.h"

#include <mutex>

namespace OrvexEngine
{
// A handler of log messages: (condition, stack trace, type).
class LogCallback final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(LogCallback, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zembla::String> condition, zembla::Ref<zembla::String> stackTrace, LogType type)
    {
        void* args[] = {zembla::DelegateArgument(condition), zembla::DelegateArgument(stackTrace),
                        zembla::DelegateArgument(type)};
        InvokeWithArguments(args);
    }
};

// The log handlers are kept in three static fields guarded by StaticsMutex;
// handlers are called outside the lock, on the thread that logged.
// How the internet can be reached: not at all, over the carrier's data
// network, or over a local-area network.
enum class NetworkReachability : int32_t
{
    Unreachable = 0,
    CarrierDataNetwork = 1,
    LocalAreaNetwork = 2,
};
ZEMBLA_ENUM(NetworkReachability);

class Application : public zembla::Object
{
    ZEMBLA_CLASS(Application, zembla::Object)
public:
    static bool get_isPlaying();
    static bool get_isEditor();
    // 8 in the player on this platform.
    static int32_t get_platform();
    // Records a screenshot request for the file name in the documents folder.
    static void CaptureScreenshot(zembla::Ref<zembla::String> fileName, int32_t superSize);
    static void CaptureScreenshot(zembla::Ref<zembla::String> fileName) { CaptureScreenshot(fileName, 0); }
    static zembla::Ref<zembla::String> get_dataPath();
    // The documents folder, "" when there is none.
    static zembla::Ref<zembla::String> get_persistentDataPath();
    static void OpenURL(zembla::Ref<zembla::String> url);
    static void set_targetFrameRate(int32_t frameRate);
    static void SetLogCallbackDefined(bool defined);
    static NetworkReachability get_internetReachability();

    // The log-message events: main-thread handlers hear messages logged on
    // the main thread, threaded handlers every message. Adding installs the
    // native hook; removing leaves it installed.
    static void add_logMessageReceived(zembla::Ref<LogCallback> handler);
    static void remove_logMessageReceived(zembla::Ref<LogCallback> handler);
    static void add_logMessageReceivedThreaded(zembla::Ref<LogCallback> handler);
    static void remove_logMessageReceivedThreaded(zembla::Ref<LogCallback> handler);
    // Called by the native log hook by name for every message.
    static void CallLogCallback(zembla::Ref<zembla::String> logString, zembla::Ref<zembla::String> stackTrace,
                                LogType type, bool invokedOnMainThread);
    // Obsolete: one handler at a time; a new one (or null) replaces the last.
    [[deprecated("Application.RegisterLogCallback is deprecated. Use Application.logMessageReceived "
                 "instead.")]] static void
    RegisterLogCallback(zembla::Ref<LogCallback> handler, bool threaded);
    [[deprecated("Application.RegisterLogCallback is deprecated. Use Application.logMessageReceived "
                 "instead.")]] static void
    RegisterLogCallback(zembla::Ref<LogCallback> handler);

    // Obsolete ("Use SceneManager.LoadScene"): a single load of the scene of
    // that build index or name through SceneManagement.SceneManager.LoadScene.
    [[deprecated("Use SceneManager.LoadScene")]] static void LoadLevel(int32_t index);
    [[deprecated("Use SceneManager.LoadScene")]] static void LoadLevel(zembla::Ref<zembla::String> name);

    static zembla::Ref<LogCallback> s_LogHandlersMainThread;
    static zembla::Ref<LogCallback> s_LogHandlersAnyThread;
    static zembla::Ref<LogCallback> s_RegisteredLogCallback;
    static std::recursive_mutex& StaticsMutex();
};
} // namespace OrvexEngine
