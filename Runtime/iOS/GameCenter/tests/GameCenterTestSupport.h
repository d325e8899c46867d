#pragma once

// The managed runtime as the player starts it, for the game-services tests,
// and a listener class whose static methods become the scripts' callbacks and
// record what they receive (from any thread). Include it in one file per
// test program: it registers the listener class. Benchmarks define
// GAME_CENTER_BENCHMARK first (they have no log capture).

#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/iOS/GameCenter/GameCenterCallbacks.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"
#ifndef GAME_CENTER_BENCHMARK
#include "Testing/LogCapture.h"
#endif
#include "managed/OrvexEngine/SocialPlatforms/GameCenter/GameCenterPlatform.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace game_center_test
{
using namespace OrvexEngine::SocialPlatforms;
using namespace OrvexEngine::SocialPlatforms::GameCenter;
using zembla::Ref;

inline void StartRuntime()
{
    static const bool s_Started = []
    {
        Thread::IsMainThread();
        const bool started = StartTestScriptingRuntime(
            "gamecenter-tests", {"mscorlib.dll", "OrvexEngine.dll"}, "GameCenterTests");
        auto* manager = static_cast<MonoManager*>(
            ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        manager->GetAssemblyNames() = {EngineString("OrvexEngine.dll")};
        // The engine classes of this program are a part of the common classes
        // table: its look-ups of the others are not what these tests are about.
#ifndef GAME_CENTER_BENCHMARK
        RemoveTestLogListener();
#endif
        SetConsoleCallback([](int, const char*, va_list) { return 0; });
        // Loading fills the class tables as the manager's own load does: an
        // earlier test may have looked the common classes up before the
        // runtime was up, and that empty table must not outlive the load.
        manager->LoadAssemblies();
        FillCommonCoreClasses(manager->GetCoreClasses());
        // User images are engine textures, wrapped in their managed class.
        manager->RebuildClassIDToScriptingClass();
        SetConsoleCallback(nullptr);
#ifndef GAME_CENTER_BENCHMARK
        InstallTestLogListener();
#endif
        SetScriptExceptionsFatal(false);
        return started;
    }();
    (void)s_Started;
}

// User images are engine textures that nothing destroys in a test program:
// each test frees the ones it made (their managed handles then read as destroyed).
inline void DestroyUserImageTextures()
{
    dynamic_array<::Object*> textures(kMemTempAlloc);
    FindObjectsOfClassID(::Texture::kClassID, textures, false);
    for (::Object* texture : textures)
        DestroyObjectImmediate(texture, 0);
}

// Runs the queue until it is empty; answers how many entries ran.
inline int DrainQueue()
{
    int count = 0;
    while (GetGameCenterCallbackQueueLength() > 0)
    {
        ProcessGameCenterCallbackQueue();
        ++count;
    }
    return count;
}

struct Received
{
    std::mutex mutex;
    std::vector<bool> bools;
    std::vector<int32_t> arrayLengths;
    std::vector<bool> onMainThread;
    Ref<zembla::Array<Ref<Score>>> lastScores;

    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        bools.clear();
        arrayLengths.clear();
        onMainThread.clear();
        lastScores = nullptr;
    }
    std::vector<bool> Bools()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bools;
    }
    std::vector<int32_t> Lengths()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return arrayLengths;
    }
};

inline Received& Got()
{
    static Received s_Received;
    return s_Received;
}

class Listener : public zembla::Object
{
    ZEMBLA_CLASS(Listener, zembla::Object)
public:
    static void OnBool(bool value)
    {
        std::lock_guard<std::mutex> lock(Got().mutex);
        Got().bools.push_back(value);
        Got().onMainThread.push_back(Thread::IsMainThread());
    }
    template <class E> static void OnArray(Ref<zembla::Array<E>> array)
    {
        std::lock_guard<std::mutex> lock(Got().mutex);
        Got().arrayLengths.push_back(array ? array->Length() : -1);
        Got().onMainThread.push_back(Thread::IsMainThread());
    }
    static void OnProfiles(Ref<zembla::Array<Ref<UserProfile>>> array) { OnArray(array); }
    static void OnDescriptions(Ref<zembla::Array<Ref<AchievementDescription>>> array) { OnArray(array); }
    static void OnAchievements(Ref<zembla::Array<Ref<Achievement>>> array) { OnArray(array); }
    static void OnScores(Ref<zembla::Array<Ref<Score>>> array)
    {
        OnArray(array);
        std::lock_guard<std::mutex> lock(Got().mutex);
        Got().lastScores = array;
    }
};

inline void ZemblaDescribe(zembla::ClassBuilder<Listener>& c)
{
    c.Name("AppScripts", "GameCenterListener").Image("AppScripts");
    c.Method<&Listener::OnBool>("OnBool", zembla::kMethodAttrPublic);
    c.Method<&Listener::OnProfiles>("OnProfiles", zembla::kMethodAttrPublic);
    c.Method<&Listener::OnDescriptions>("OnDescriptions", zembla::kMethodAttrPublic);
    c.Method<&Listener::OnAchievements>("OnAchievements", zembla::kMethodAttrPublic);
    c.Method<&Listener::OnScores>("OnScores", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(Listener);

template <class D> Ref<D> Callback(const char* method)
{
    return zembla::NewDelegate<D>(nullptr,
                                  zembla_class_find_method(zembla::ClassOf<Listener>(), method, -1, 0));
}

inline zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>>
Strings(std::initializer_list<const char*> values)
{
    auto array = zembla::Array<zembla::Ref<zembla::String>>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const char* value : values)
        array->Data()[i++] = zembla::String::FromUtf8(value);
    return array;
}
} // namespace game_center_test
