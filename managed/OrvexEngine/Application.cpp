/*
 * Forwards the scripts' application calls to native bindings and delivers log messages to script
 * handlers. A binding wrapper passes its arguments, with strings as raw pointers, through a static
 * slot named by the managed signature. Log handlers sit in two delegate lists, one for main-thread
 * messages and one for messages from any thread; adding a handler also turns the native callback
 * on, and CallLogCallback then fans a message out. RegisterLogCallback is built on the same add
 * and remove methods and remembers its single handler in a third static field. The mutex from
 * StaticsMutex guards these fields.
 */
#include "managed/OrvexEngine/Application.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/SceneManager.h"

namespace OrvexEngine
{
bool Application::get_isPlaying()
{
    // The slot outlives the call, and constinit makes the compiler reject it unless it can be
    // initialised statically, so calling this early or from several threads involves no run-time
    // construction. The other wrappers follow the same pattern; the text must match the bound
    // signature, parameter types included.
    static constinit zembla::BindingSlot<Application_get_isPlaying::Function> s_Binding{
        "OrvexEngine.Application::get_isPlaying()"};
    return s_Binding();
}

bool Application::get_isEditor()
{
    static constinit zembla::BindingSlot<Application_get_isEditor::Function> s_Binding{
        "OrvexEngine.Application::get_isEditor()"};
    return s_Binding();
}

int32_t Application::get_platform()
{
    static constinit zembla::BindingSlot<Application_get_platform::Function> s_Binding{
        "OrvexEngine.Application::get_platform()"};
    return s_Binding();
}

void Application::CaptureScreenshot(zembla::Ref<zembla::String> fileName, int32_t superSize)
{
    static constinit zembla::BindingSlot<Application_CaptureScreenshot::Function> s_Binding{
        "OrvexEngine.Application::CaptureScreenshot(System.String,System.Int32)"};
    s_Binding(fileName.Get(), superSize);
}

zembla::Ref<zembla::String> Application::get_dataPath()
{
    static constinit zembla::BindingSlot<Application_get_dataPath::Function> s_Binding{
        "OrvexEngine.Application::get_dataPath()"};
    return zembla::Ref<zembla::String>(s_Binding());
}

zembla::Ref<zembla::String> Application::get_persistentDataPath()
{
    static constinit zembla::BindingSlot<Application_get_persistentDataPath::Function> s_Binding{
        "OrvexEngine.Application::get_persistentDataPath()"};
    return zembla::Ref<zembla::String>(s_Binding());
}

void Application::OpenURL(zembla::Ref<zembla::String> url)
{
    static constinit zembla::BindingSlot<Application_OpenURL::Function> s_Binding{
        "OrvexEngine.Application::OpenURL(System.String)"};
    s_Binding(url.Get());
}

void Application::set_targetFrameRate(int32_t frameRate)
{
    static constinit zembla::BindingSlot<Application_set_targetFrameRate::Function> s_Binding{
        "OrvexEngine.Application::set_targetFrameRate(System.Int32)"};
    s_Binding(frameRate);
}

void Application::SetLogCallbackDefined(bool defined)
{
    static constinit zembla::BindingSlot<Application_SetLogCallbackDefined::Function> s_Binding{
        "OrvexEngine.Application::SetLogCallbackDefined(System.Boolean)"};
    s_Binding(defined);
}

NetworkReachability Application::get_internetReachability()
{
    static constinit zembla::BindingSlot<Application_get_internetReachability::Function> s_Binding{
        "OrvexEngine.Application::get_internetReachability()"};
    // The cast does no range check: a value outside 0 to 2 would reach the caller as an unnamed
    // enumerator.
    return static_cast<NetworkReachability>(s_Binding());
}

void Application::LoadLevel(int32_t index)
{
    SceneManagement::SceneManager::LoadScene(index, SceneManagement::LoadSceneMode::Single);
}

void Application::LoadLevel(zembla::Ref<zembla::String> name)
{
    SceneManagement::SceneManager::LoadScene(name, SceneManagement::LoadSceneMode::Single);
}

zembla::Ref<LogCallback> Application::s_LogHandlersMainThread;
zembla::Ref<LogCallback> Application::s_LogHandlersAnyThread;
// The handler last given to RegisterLogCallback, kept so that the next call can take it off the
// lists; handlers added through the events are not recorded here.
zembla::Ref<LogCallback> Application::s_RegisteredLogCallback;

std::recursive_mutex& Application::StaticsMutex()
{
    // A function-local static is built on first use, and the language makes that thread-safe, so
    // the lock is ready even for a caller that runs during static initialisation. Being recursive,
    // it can be taken again by the thread that already holds it.
    static std::recursive_mutex s_Mutex;
    return s_Mutex;
}

namespace
{
typedef std::lock_guard<std::recursive_mutex> Lock;

zembla::Ref<LogCallback> AsLogCallback(zembla::Ref<zembla::Delegate> handler)
{
    // Combine and Remove work on the base Delegate type. The unchecked cast holds because both
    // operands are LogCallback references, so the result is one too.
    return zembla::Ref<LogCallback>::FromObjectUnchecked(handler.AsObject());
}

// Joins the handler to the list and stores the result back. Reading, combining and storing happen
// under one lock; otherwise two threads adding at once could both start from the same list and one
// handler would be lost. The native call comes after the lock is released, and is repeated on each
// add.
void AddHandler(zembla::Ref<LogCallback>& list, zembla::Ref<LogCallback> handler)
{
    {
        Lock lock(Application::StaticsMutex());
        list = AsLogCallback(zembla::Delegate::Combine(list, handler));
    }
    Application::SetLogCallbackDefined(true);
}

// Does not switch the native callback off even when the list empties, so CallLogCallback can run
// with no handlers and has to test both lists.
void RemoveHandler(zembla::Ref<LogCallback>& list, zembla::Ref<LogCallback> handler)
{
    Lock lock(Application::StaticsMutex());
    list = AsLogCallback(zembla::Delegate::Remove(list, handler));
}
} // namespace

void Application::add_logMessageReceived(zembla::Ref<LogCallback> handler)
{
    AddHandler(s_LogHandlersMainThread, handler);
}

void Application::remove_logMessageReceived(zembla::Ref<LogCallback> handler)
{
    RemoveHandler(s_LogHandlersMainThread, handler);
}

void Application::add_logMessageReceivedThreaded(zembla::Ref<LogCallback> handler)
{
    AddHandler(s_LogHandlersAnyThread, handler);
}

void Application::remove_logMessageReceivedThreaded(zembla::Ref<LogCallback> handler)
{
    RemoveHandler(s_LogHandlersAnyThread, handler);
}

// Copies both references under the lock and invokes the copies after releasing it, so a slow
// handler does not block threads that add or remove handlers. A main-thread message goes to the
// main-thread list first and then to the any-thread list, so a handler present in both runs twice;
// a message from another thread reaches only the second list.
void Application::CallLogCallback(zembla::Ref<zembla::String> logString,
                                  zembla::Ref<zembla::String> stackTrace, LogType type,
                                  bool invokedOnMainThread)
{
    zembla::Ref<LogCallback> mainThread;
    zembla::Ref<LogCallback> anyThread;
    {
        Lock lock(StaticsMutex());
        mainThread = s_LogHandlersMainThread;
        anyThread = s_LogHandlersAnyThread;
    }
    if (invokedOnMainThread && mainThread)
        mainThread->Invoke(logString, stackTrace, type);
    if (anyThread)
        anyThread->Invoke(logString, stackTrace, type);
}

void Application::RegisterLogCallback(zembla::Ref<LogCallback> handler, bool threaded)
{
    zembla::Ref<LogCallback> previous;
    {
        Lock lock(StaticsMutex());
        previous = s_RegisteredLogCallback;
    }
    if (previous)
    {
        // The threaded flag of the earlier registration is not stored, so the handler is removed
        // from both lists. If A was registered as threaded and B now comes in unthreaded, A leaves
        // the any-thread list here and B joins the main-thread list below.
        remove_logMessageReceived(previous);
        remove_logMessageReceivedThreaded(previous);
    }
    {
        Lock lock(StaticsMutex());
        s_RegisteredLogCallback = handler;
    }
    // A null handler only unregisters: the previous one is already gone and the stored field is
    // now null.
    if (!handler)
        return;
    if (threaded)
        add_logMessageReceivedThreaded(handler);
    else
        add_logMessageReceived(handler);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void Application::RegisterLogCallback(zembla::Ref<LogCallback> handler)
{
    RegisterLogCallback(handler, false);
}

namespace
{
// Scripts still reach the obsolete registration under its own name.
void RegisterLogCallbackForScripts(zembla::Ref<LogCallback> handler, bool threaded)
{
    Application::RegisterLogCallback(handler, threaded);
}
} // namespace
#pragma GCC diagnostic pop

void ZemblaDescribe(zembla::ClassBuilder<LogCallback>& c)
{
    c.Name("OrvexEngine", "LogCallback")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&LogCallback::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}

ZEMBLA_ENUM(NetworkReachability)
{
    c.Name("OrvexEngine", "NetworkReachability").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<Application>& c)
{
    using A = Application;
    constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Name("OrvexEngine", "Application")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.StaticField("logHandlersMainThread", &A::s_LogHandlersMainThread, zembla::kFieldAttrPrivate);
    c.StaticField("logHandlersAnyThread", &A::s_LogHandlersAnyThread, zembla::kFieldAttrPrivate);
    c.StaticField("registeredLogCallback", &A::s_RegisteredLogCallback, zembla::kFieldAttrPrivate);
    c.Method<&A::get_isPlaying>("get_isPlaying", kAccessor);
    c.Method<&A::get_isEditor>("get_isEditor", kAccessor);
    c.Method<&A::get_platform>("get_platform", kAccessor);
    c.Method<&A::get_dataPath>("get_dataPath", kAccessor);
    c.Method<&A::get_persistentDataPath>("get_persistentDataPath", kAccessor);
    c.Method<&A::OpenURL>("OpenURL", kPublic);
    c.Method<&A::set_targetFrameRate>("set_targetFrameRate", kAccessor);
    // CaptureScreenshot is overloaded, so the cast selects the two-argument form; a bare address
    // would be ambiguous.
    c.Method<static_cast<void (*)(zembla::Ref<zembla::String>, int32_t)>(&A::CaptureScreenshot)>(
        "CaptureScreenshot", kPublic);
    c.Method<&A::get_internetReachability>("get_internetReachability", kAccessor);
    c.Method<&A::add_logMessageReceived>("add_logMessageReceived", kAccessor);
    c.Method<&A::remove_logMessageReceived>("remove_logMessageReceived", kAccessor);
    c.Method<&A::add_logMessageReceivedThreaded>("add_logMessageReceivedThreaded", kAccessor);
    c.Method<&A::remove_logMessageReceivedThreaded>("remove_logMessageReceivedThreaded", kAccessor);
    // The native log hook finds this method by its name, so the string must stay as it is even if
    // the C++ function is renamed.
    c.Method<&A::CallLogCallback>("CallLogCallback", zembla::kMethodAttrPrivate);
    c.Method<&RegisterLogCallbackForScripts>("RegisterLogCallback", kPublic);
}

ZEMBLA_REGISTER(LogCallback);
ZEMBLA_REGISTER(Application);
} // namespace OrvexEngine
