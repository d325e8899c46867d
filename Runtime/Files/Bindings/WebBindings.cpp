// Native side of the WWW and Application bindings of the scripting API. The
// managed WWW owns one reference of its native request through the
// native-handle field. (AsyncOperation's bindings sit with the yield
// instructions.)

#include <cstring>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Files/Loading/AsyncOperation.h"
#include "Runtime/Files/WWW/WWW.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Paths/Folders.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Runtime/Textures/ImageLoading/ImageLoading.h"
#include "Runtime/Textures/Texture2D/ScreenReadAllowed.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/iOS/Device/DeviceServices.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/WWW.h"

namespace OrvexEngine
{
namespace
{
// The GetKind value of a cached download. Such a request refuses access to its bytes and its
// texture.
constexpr int32_t kCachedDownloadType = 2;
// The after-load mode of objects made in code.
constexpr int kAwakeFromCode = 4;

::WWW& RequestOrRaise(WWW* self)
{
    // The raise must not return, because the next line dereferences the handle. The getters below
    // go through here, so each of them raises on a disposed object instead of returning a default.
    if (self == nullptr || self->m_Ptr == nullptr)
        RaiseNullReferenceExceptionFormat("WWW class has already been disposed.");
    return *static_cast<::WWW*>(self->m_Ptr);
}

// Returns a managed copy, so the result doesn't depend on the native buffer afterwards. A size
// without data still gives an array of that length, filled with zeros.
zembla::Array<uint8_t>* NewByteArray(const uint8_t* data, size_t size)
{
    // Copied bytes overwrite every element; without data the array is zeroed.
    const bool copies = size != 0 && data != nullptr;
    zembla::Ref<zembla::Array<uint8_t>> array =
        copies ? zembla::Array<uint8_t>::NewUninitialized(static_cast<int32_t>(size))
               : zembla::Array<uint8_t>::New(static_cast<int32_t>(size));
    if (copies)
        std::memcpy(array->Data(), data, size);
    return array.Get();
}

// Converts the managed arguments to native ones and starts the request. The resulting handle stays
// in m_Ptr until WWW_CUSTOM_DestroyWWW takes it out.
void WWW_CUSTOM_InitWWW(WWW* self, zembla::String* url, zembla::Array<uint8_t>* postData,
                        zembla::Array<zembla::Ref<zembla::String>>* headers)
{
    const EngineString urlText = ScriptingStringToCpp(url);
    WWWHeaders headerMap;
    if (headers != nullptr)
    {
        // Name, value, name, value ...; an odd last element is ignored.
        const int32_t length = headers->Length();
        // With 5 elements the pairs start at 0 and 2 and the fifth is never read. With an empty
        // array the bound is -1, so the loop doesn't run.
        for (int32_t i = 0; i < length - 1; i += 2)
        {
            const EngineString name = ScriptingStringToCpp(headers->Data()[i].Get());
            const EngineString value = ScriptingStringToCpp(headers->Data()[i + 1].Get());
            // The strings are built with their explicit sizes, so a zero character inside doesn't
            // cut them short. When a name comes twice, the later value replaces the earlier one.
            headerMap[std::string(name.c_str(), name.size())] = std::string(value.c_str(), value.size());
        }
    }
    const uint8_t* data = nullptr;
    // A missing body is passed as null with length -1, while an empty array has length 0, so the
    // two cases stay distinct.
    int32_t dataLength = -1;
    if (postData != nullptr)
    {
        data = postData->Data();
        dataLength = postData->Length();
    }
    self->m_Ptr = ::WWW::Create(urlText.c_str(), data, dataLength, headerMap, false, 0, 0, 0);
}

void WWW_CUSTOM_DestroyWWW(WWW* self, bool cancel)
{
    auto* request = static_cast<::WWW*>(self->m_Ptr);
    // The field is cleared before the request is let go, so a second destroy finds null and
    // returns, and later getters raise instead of using a released request.
    self->m_Ptr = nullptr;
    if (request == nullptr)
        return;
    // Cancelling has to come before Release, which may give up the last reference and end the
    // request.
    if (cancel)
        request->Cancel();
    request->Release();
}

bool WWW_CUSTOM_get_isDone(WWW* self)
{
    return RequestOrRaise(self).IsDone();
}

float WWW_CUSTOM_get_progress(WWW* self)
{
    return RequestOrRaise(self).GetProgress();
}

zembla::String* WWW_CUSTOM_get_error(WWW* self)
{
    const char* error = RequestOrRaise(self).GetError();
    // No error is a null string, not an empty one, so scripts can compare with null.
    return error != nullptr ? ScriptingStringNew(error) : nullptr;
}

zembla::String* WWW_CUSTOM_get_responseHeadersString(WWW* self)
{
    // The text is held in a local while its pointer and length are read; a temporary would be gone
    // before the second use.
    const std::string headers = RequestOrRaise(self).GetResponseHeaders();
    return ScriptingStringNewWithLength(headers.data(), headers.size());
}

// The order of the tests decides the outcome: a cached download logs and gives null, a missing
// policy raises, an unfinished download gives an empty array, and only then are the bytes copied.
zembla::Array<uint8_t>* WWW_CUSTOM_get_bytes(WWW* self)
{
    ::WWW& request = RequestOrRaise(self);
    if (request.GetKind() == kCachedDownloadType)
    {
        ErrorString("WWWCached data can only be accessed using the assetBundle property!");
        return nullptr;
    }
    // Only the answer 1 counts as permission. As this comes before the finished test, an
    // unfinished request with any other answer raises too.
    if (request.HasCrossDomainPolicy() != 1)
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    // Only an unfinished request without an error stops here. One that failed goes on and returns
    // whatever data it holds.
    if (request.GetError() == nullptr && !request.HasDownloadFinished())
        return NewByteArray(nullptr, 0);
    // The size is used only together with a data pointer; otherwise the result is an empty array.
    return NewByteArray(request.GetData(), request.GetData() != nullptr ? request.GetSize() : 0);
}

// A new texture holding the downloaded image: the loader's 8 x 8 placeholder
// while the download is incomplete or for data that is no image. An image
// from a download without a valid security answer may not be read back:
// neither the texture's pixels nor, from then on, the screen.
Texture2D* WWW_CUSTOM_GetTexture(WWW* self, bool markNonReadable)
{
    ::WWW& request = RequestOrRaise(self);
    // Tested before the texture is made, so the refusal leaves no unused object behind.
    if (request.GetKind() == kCachedDownloadType)
    {
        ErrorString("WWWCached data can only be accessed using the assetBundle property!");
        return nullptr;
    }
    ::Texture2D* texture = ::Texture2D::CreateFromCode(kAwakeFromCode, kMemTexture);
    if (texture == nullptr)
        return nullptr;
    // Null data makes the loader draw its placeholder. The last argument is false whatever
    // markNonReadable says, so the request for a non-readable texture takes effect only with the
    // finished download.
    if (!request.HasDownloadFinished())
        LoadImage(*texture, nullptr, 0, false, false);
    else
    {
        LoadImage(*texture, request.GetData(), request.GetData() != nullptr ? request.GetSize() : 0, false,
                  markNonReadable);
        if (request.HasCrossDomainPolicy() != 1)
        {
            // The texture is still returned and can be drawn, which is why the screen is closed to
            // reading as well: its pixels could otherwise be read back from there. Nothing in this
            // function opens the screen again.
            texture->SetReadAllowed(false);
            SetScreenReadAllowed(false);
        }
    }
    return reinterpret_cast<Texture2D*>(ScriptingWrapperFor(texture));
}

bool Application_CUSTOM_get_isPlaying()
{
    return IsApplicationPlaying();
}

// The player is never the editor; tests of editor-only script paths turn
// the answer over with the switch.
bool s_IsEditorForTests = false;
bool Application_CUSTOM_get_isEditor()
{
    return s_IsEditorForTests;
}

int32_t Application_CUSTOM_get_platform()
{
    return GetRuntimePlatform();
}

void Application_CUSTOM_CaptureScreenshot(zembla::String* fileName, int32_t superSize)
{
    // The converted name is a temporary that ends with this statement, so the pointer is valid
    // only during the call.
    RequestScreenshot(ScriptingStringToCpp(fileName).c_str(), superSize);
}

zembla::String* Application_CUSTOM_get_dataPath()
{
    // The path is kept in a local because both its data pointer and its size are read from it;
    // passing the size avoids a search for the terminator.
    const EngineString path = GetAppDataFolder();
    return ScriptingStringNewWithLength(path.data(), path.size());
}

zembla::String* Application_CUSTOM_get_persistentDataPath()
{
    const EngineString path = GetPersistentDataFolder();
    return ScriptingStringNewWithLength(path.data(), path.size());
}

void Application_CUSTOM_OpenURL(zembla::String* url)
{
    OpenURLWithApplication(ScriptingStringToCpp(url).c_str());
}

void Application_CUSTOM_set_targetFrameRate(int32_t frameRate)
{
    SetTargetFrameRate(frameRate);
}

// Hands every log message to the scripts' log callback, when scripts run.
void ForwardLogMessageToScripts(const char* message, const char* stackTrace, int logType, bool isMainThread)
{
    // Messages can be logged while no script manager exists; those are dropped here and are not
    // kept for later.
    if (GetMonoManagerPtr() == nullptr)
        return;
    ScriptingMethodPtr callback = GetCommonScriptingClasses().applicationCallLogCallback;
    if (callback == nullptr)
        return;
    ScriptingInvocation invocation(ScriptingMethodMakeHandle(callback));
    // The arguments are added in the order of the managed method's parameters: message, stack
    // trace, type, main-thread flag. Changing the order here means changing the managed signature
    // too.
    invocation.AddString(message);
    invocation.AddString(stackTrace);
    invocation.AddInt(logType);
    invocation.AddBool(isMainThread);
    // An exception thrown by the script callback ends in this local and isn't passed on. Logging
    // it from here could call this function again for the new message.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// Puts the forwarder into the global log callbacks or takes it out. The Contains test keeps
// repeated calls with true from registering it twice, which would deliver each message to the
// scripts twice.
void Application_CUSTOM_SetLogCallbackDefined(bool defined)
{
    GlobalCallbacks::LogMessageList& callbacks = GetGlobalCallbacks().logMessage;
    if (!defined)
    {
        callbacks.Unregister(&ForwardLogMessageToScripts);
        return;
    }
    // A full list logs "Callback registration failed. Increase kMaxCallback." and stays as it is.
    if (!callbacks.Contains(&ForwardLogMessageToScripts))
        callbacks.Register(&ForwardLogMessageToScripts);
}

int32_t Application_CUSTOM_get_internetReachability()
{
    return GetInternetReachability();
}
} // namespace

void RegisterWebBindings()
{
    // The template argument carries the managed method's binding type and the string its full
    // name; both have to agree with the managed declaration of the function given last.
    RegisterNativeBinding<WWW_InitWWW>("OrvexEngine.WWW::InitWWW", &WWW_CUSTOM_InitWWW);
    RegisterNativeBinding<WWW_DestroyWWW>("OrvexEngine.WWW::DestroyWWW", &WWW_CUSTOM_DestroyWWW);
    RegisterNativeBinding<WWW_get_isDone>("OrvexEngine.WWW::get_isDone", &WWW_CUSTOM_get_isDone);
    RegisterNativeBinding<WWW_get_progress>("OrvexEngine.WWW::get_progress", &WWW_CUSTOM_get_progress);
    RegisterNativeBinding<WWW_get_error>("OrvexEngine.WWW::get_error", &WWW_CUSTOM_get_error);
    RegisterNativeBinding<WWW_get_responseHeadersString>("OrvexEngine.WWW::get_responseHeadersString",
                                                         &WWW_CUSTOM_get_responseHeadersString);
    RegisterNativeBinding<WWW_get_bytes>("OrvexEngine.WWW::get_bytes", &WWW_CUSTOM_get_bytes);
    RegisterNativeBinding<WWW_GetTexture>("OrvexEngine.WWW::GetTexture", &WWW_CUSTOM_GetTexture);

    RegisterNativeBinding<Application_get_isPlaying>("OrvexEngine.Application::get_isPlaying",
                                                     &Application_CUSTOM_get_isPlaying);
    RegisterNativeBinding<Application_get_isEditor>("OrvexEngine.Application::get_isEditor",
                                                    &Application_CUSTOM_get_isEditor);
    RegisterNativeBinding<Application_get_platform>("OrvexEngine.Application::get_platform",
                                                    &Application_CUSTOM_get_platform);
    RegisterNativeBinding<Application_CaptureScreenshot>("OrvexEngine.Application::CaptureScreenshot",
                                                         &Application_CUSTOM_CaptureScreenshot);
    RegisterNativeBinding<Application_get_dataPath>("OrvexEngine.Application::get_dataPath",
                                                    &Application_CUSTOM_get_dataPath);
    RegisterNativeBinding<Application_get_persistentDataPath>(
        "OrvexEngine.Application::get_persistentDataPath", &Application_CUSTOM_get_persistentDataPath);
    RegisterNativeBinding<Application_OpenURL>("OrvexEngine.Application::OpenURL",
                                               &Application_CUSTOM_OpenURL);
    RegisterNativeBinding<Application_set_targetFrameRate>("OrvexEngine.Application::set_targetFrameRate",
                                                           &Application_CUSTOM_set_targetFrameRate);
    RegisterNativeBinding<Application_SetLogCallbackDefined>("OrvexEngine.Application::SetLogCallbackDefined",
                                                             &Application_CUSTOM_SetLogCallbackDefined);
    RegisterNativeBinding<Application_get_internetReachability>(
        "OrvexEngine.Application::get_internetReachability", &Application_CUSTOM_get_internetReachability);
}

ORVEX_NATIVE_BINDING_UNIT(WebBindings);
} // namespace OrvexEngine

// The editor switch (declared by the test worlds that use it).
void SetApplicationIsEditorForTests(bool editor)
{
    // The switch lives in an unnamed namespace, so it can be reached only from this source file;
    // this global function is the way in for tests.
    OrvexEngine::s_IsEditorForTests = editor;
}
