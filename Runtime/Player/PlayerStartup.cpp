/*
 * Brings the engine up in stages and takes it down again. RuntimeInitialize creates the file
 * system that PlayerInitEngineNoGraphics mounts the data archive into; that stage creates the core
 * systems and preloads the global managers, PlayerInitEngineGraphics checks the GPU and loads the
 * managers, and PlayerStartFirstScene loads the first level. PlayerCleanup may be refused by a
 * script; otherwise it tears down the engine through CleanupEngine, and RuntimeCleanup ends what
 * RuntimeInitialize began. Optional subsystems take part through service hooks, module callbacks
 * and global callback lists.
 */
#include "Runtime/Player/PlayerStartup.h"

#include <cstdlib>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Files/BuiltinResources/EngineRuntimeCleanup.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/Loading/PreloadData.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Player/Loop/UpdateAsyncResourceUpload.h"
#include "Runtime/Foundation/Jobs/BackgroundWorkers.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Runtime/StringUtility.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/GarbageCollection/BatchDelete.h"
#include "Runtime/Objects/Teardown/CleanupAllObjects.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Runtime/Serialize/Persistent/GlobalGameManagerLoading.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Files/BuiltinResources/ShaderRuntimeHooks.h"

const char* const kEngineVersion = "5.3.0p0";

namespace
{
bool s_RuntimeInitialized = false;
bool s_DebuggerWaitRead = false;
bool s_DebuggerWait = false;

// Reads the environment once and keeps the answer. The variable's presence is what counts, so
// setting it to 0 also turns the flag on; until this has run, GetDebuggerWaitFlag returns false.
void ReadDebuggerWaitFlag()
{
    if (s_DebuggerWaitRead)
        return;
    s_DebuggerWaitRead = true;
    s_DebuggerWait = std::getenv("ORVEX_GIVE_CHANCE_TO_ATTACH_DEBUGGER") != nullptr;
}

void RunCallbacks(const GlobalCallbacks::CallbackList& callbacks)
{
    // The size is read on each pass, so the loop follows a list that changes while a callback
    // runs.
    for (size_t i = 0; i < callbacks.size(); ++i)
        callbacks[i]();
}

void CallService(PlayerServiceHooks::Hook hook)
{
    if (hook != nullptr)
        hook();
}

// Called with true before the first scene loads and with false after it. Without a manager there
// are no methods to run.
void ExecuteLoadTimeMethods(bool beforeSceneLoad)
{
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        manager->ExecuteInitializeOnLoad(beforeSceneLoad);
}

// The steps of a scene load's clean-up that the player's own subsystems
// carry; the platform's keyboard and the displays add theirs when they exist.
void CollectManagedGarbageAfterLoad()
{
    // A player without a scripting domain has no managed heap to collect.
    if (ScriptingGetDomain() != nullptr)
        ScriptingCollectGarbage();
}

void UpdateParticleSystemsAfterLoad()
{
    if (IParticleSystem* particles = GetIParticleSystem())
        particles->UpdateAll();
}

void ApplyQualitySettingsAfterLoad()
{
    if (QualitySettings* quality = GetQualitySettingsIfExists())
        quality->ApplySettings(-1, false);
}

// The keyboard belongs to the platform layer, which fills the service entry.
void HideKeyboardAfterLoad()
{
    CallService(GetPlayerServiceHooks().hideKeyboard);
}

void InstallSceneLoadHooks()
{
    // Zeroed first, so a hook that is not assigned below is null rather than garbage.
    SceneLoadHooks hooks = {};
    hooks.clearLogMessages = &ClearLogMessages;
    hooks.hideKeyboard = &HideKeyboardAfterLoad;
    hooks.collectManagedGarbage = &CollectManagedGarbageAfterLoad;
    hooks.updateParticleSystems = &UpdateParticleSystemsAfterLoad;
    hooks.applyQualitySettings = &ApplyQualitySettingsAfterLoad;
    SetSceneLoadHooks(hooks);
}

// The render scene's intermediate renderers are released when the runtime exits.
void ReleaseIntermediateRenderersAtExit()
{
    CallService(GetPlayerServiceHooks().releaseIntermediateRenderers);
}

// Procedural-material animation runs on the game time; the processing system
// lives with the shaders and cannot reach the time manager itself.
double ProceduralMaterialTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Time reads as 0 while no time manager exists, so the source can be installed in
    // InitEngineCoreSystems, before the global managers are loaded.
    return time != nullptr ? time->GetCurTime() : 0.0;
}
} // namespace

bool GetDebuggerWaitFlag()
{
    return s_DebuggerWait;
}

void RuntimeInitialize(int argc, const char* const* argv)
{
    (void)argc, (void)argv;
    // A repeated call does nothing. RuntimeCleanup clears the flag, so the pair can run again
    // after a full shut-down.
    if (s_RuntimeInitialized)
        return;
    Thread::GetMainThreadID();
    s_RuntimeInitialized = true;
    MemoryManagerThreadInitialize();
    CreateFileSystem();
    ExecuteInitializations();
}

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder)
{
    ReadDebuggerWaitFlag();
    // Comes before the file work because later steps use names without a folder, such as
    // "globalgamemanagers" and the target of the second remap.
    SetCurrentDirectory(dataFolder);
    CreatePersistentManager();
    PersistentManager& persistentManager = GetPersistentManager();
    persistentManager.SetPathRemap("library/orvex default resources",
                                   AppendPathName(applicationFolder, "Data/orvex default resources").c_str());
    // The remap key is in lower case like the one above, "resources/orvex_builtin_extra", while
    // the target keeps its capital R for file systems that tell case apart.
    persistentManager.SetPathRemap(ToLower(EngineString("Resources/orvex_builtin_extra")).c_str(),
                                   "Resources/orvex_builtin_extra");
    // The class registry and the manager class IDs must exist before the preload below reads
    // managers from disk.
    InitEngineCoreSystems();

    const EngineString archive = AppendPathName(dataFolder, "data.orvex3d");
    // The archive is optional. It is mounted before the preload so that the managers can come from
    // inside it.
    if (FileExists(archive.c_str()))
        GetFileSystem()->MountPlayerDataArchive(dataFolder, archive.c_str());

    // On failure the preload callbacks do not run, and the systems created above stay as they are.
    if (!PreloadGlobalGameManagersFromDataFolder(dataFolder))
        return false;
    RunCallbacks(GetGlobalCallbacks().didPreloadGlobalGameManagers);
    return true;
}

// The order matters: classes are registered before the registry is initialised, and manager class
// IDs are set after that. Modules start before the class init callbacks run. There is no failure
// path, so the result is true on every call.
bool InitEngineCoreSystems()
{
    Thread::GetMainThreadID();
    StartBatchDeleteThread();
    InitNativeClassRegistrations();
    // The preload table's class lives with the loaders, outside the registration list's library.
    RegisterNativeClass_PreloadData();
    InitializeClassRegistry();
    CreateAsyncReadManager();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    CallService(GetPlayerServiceHooks().initializeRenderBufferManager);
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    // The platform layer hands over its screen manager's creation when it starts.
    CallService(GetPlayerServiceHooks().initScreenManager);
    InstallSceneLoadHooks();
    SubstanceSystem::SetTimeSource(&ProceduralMaterialTime);
    // Loads run the upload step with the active quality level's values.
    SetLoadingUploadStep(&UpdateAsyncResourceUpload);
    RunClassInitCallbacks();
    return true;
}

// Runs its body once; later calls return true at the first test. PlayerInitEngineGraphics calls
// it, but it can be called earlier by itself.
bool InitEngineRuntime()
{
    if (IsEngineRuntimeInitialized())
        return true;
    PrintConsole("Initialize engine version: %s\n", kEngineVersion);
    // A job queue created earlier is kept, not replaced.
    if (!JobQueueExists())
        CreateJobQueue("Orvex Job System", "Worker Thread");
    InitializeShaderParserState();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    InitializeBuiltinResources();
    LoadBuiltinErrorShader();
    if (GraphicsSettings* graphics = GetGraphicsSettingsPtr())
        graphics->WarmUpPreloadedShaders();
    // Paired with the Unregister in CleanupEngine, so a second start does not leave the callback
    // registered twice.
    GetGlobalCallbacks().exitCallbacks.Register(&ReleaseIntermediateRenderersAtExit);
    // Set before the callbacks run, so one that calls InitEngineRuntime again returns at once
    // instead of starting over.
    SetEngineRuntimeInitialized(true);
    RunCallbacks(GetGlobalCallbacks().didInitializeEngineRuntime);
    return true;
}

// Returns false for an unsupported GPU or when the global managers fail to load; the reason is
// printed to the console. The initializedEngineGraphics callbacks run on success alone. Without a
// graphics device the GPU check is skipped and start-up goes on.
bool PlayerInitEngineGraphics()
{
    InitEngineRuntime();
    if (IsGfxDevice())
    {
        const char* deviceText = GetGfxDevice().GetUnsupportedGPUText();
        // The device's own text wins, and the version check is asked when that text is null or
        // empty. An empty result from both means the GPU is accepted.
        EngineString unsupported(deviceText != nullptr ? deviceText : "");
        if (unsupported.empty())
            unsupported = GetGraphicsCaps().CheckGLVersionRequirement();
        if (!unsupported.empty())
        {
            PrintConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
            return false;
        }
    }
    CallService(GetPlayerServiceHooks().reportHardwareStats);
    const EngineString error = LoadGlobalGameManagers("globalgamemanagers", "globalgamemanagers.assets", ~0u);
    // The loader reports success as an empty string.
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    SetBuiltinShaderTimeParameters(-1.0f);
    RunCallbacks(GetGlobalCallbacks().initializedEngineGraphics);
    return true;
}

void PlayerStartFirstScene()
{
    // The initial scene exists before the first batch of load-time methods, so objects they create
    // have a scene to live in.
    GetRuntimeSceneManager()->CreateInitialScene();
    ExecuteLoadTimeMethods(true);
    // Passing false takes the blocking path, so the second batch of methods runs after LoadScene
    // has returned.
    PlayerLoadFirstLevel(false);
    ExecuteLoadTimeMethods(false);
}

namespace
{
int s_FirstSceneIndex = 0;
}

// Stored without a check and read by the next PlayerLoadFirstLevel, so it must be set before the
// first scene starts.
void SetPlayerFirstSceneIndex(int buildIndex)
{
    s_FirstSceneIndex = buildIndex;
}

int GetPlayerFirstSceneIndex()
{
    return s_FirstSceneIndex;
}

// Loads the scene chosen by SetPlayerFirstSceneIndex. The blocking form returns null because there
// is no operation to follow; the async form returns the one made by the scene manager.
LoadSceneOperation* PlayerLoadFirstLevel(bool async)
{
    RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
    scenes.ClearDontDestroyOnLoad();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    const int index = s_FirstSceneIndex;
    // The range test guards the scene list alone: without build settings, or with an index past
    // the end, the path is empty while the file names below are still built from the index.
    const EngineString path = buildSettings != nullptr && index >= 0 && index < buildSettings->GetSceneCount()
                                  ? buildSettings->GetScenes()[static_cast<size_t>(index)]
                                  : EngineString();
    // For index 2 the files are "level2" and "sharedassets2.assets".
    const std::string level = "level" + std::to_string(index);
    const std::string shared = "sharedassets" + std::to_string(index) + ".assets";
    if (!async)
    {
        scenes.LoadScene(path.c_str(), level.c_str(), shared.c_str(), RuntimeScene::Identifier{}, index,
                         kSceneLoadFirstScene);
        return nullptr;
    }
    return scenes.LoadSceneAsync(path.c_str(), level.c_str(), shared.c_str(), RuntimeScene::Identifier{},
                                 index, kSceneLoadFirstScene, false, nullptr);
}

// Returns false when a script refuses the quit, with nothing torn down and the player running
// again. With force set, a script cannot refuse.
bool PlayerCleanup(bool force)
{
    // The state is set directly, without the pause callbacks, before scripts are asked about
    // quitting.
    SetPlayerPauseState(2);
    if (!NotifyApplicationQuit(force))
    {
        SetPlayerPauseState(0);
        return false;
    }
    RunCallbacks(GetGlobalCallbacks().playerQuit);
    // Loading ends here, ahead of CleanupEngine, which deletes the objects that a load would be
    // adding to.
    ReleasePreloadManager();
    PlayerServiceHooks& services = GetPlayerServiceHooks();
    CallService(services.synchronizeUserDefaults);
    CleanupEngine();
    // The scripting runtime goes after CleanupEngine, because object teardown and the cleanup
    // callbacks run in there.
    ShutdownScriptingRuntime();
    CallService(services.platformCleanup);
    DestroyPersistentManager();
    DestroyAsyncReadManager();
    CallService(services.cancelHardwareStats);
    return true;
}

// Undoes InitEngineRuntime and InitEngineCoreSystems. Objects go before the class and module
// clean-up, so that their destructors still find what those set up; the screen manager goes last.
void CleanupEngine()
{
    // The realtime GI module goes first, while everything it uses still exists.
    RunCallbacks(GetGlobalCallbacks().globalIllumination);
    PlayerServiceHooks& services = GetPlayerServiceHooks();
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    // Its worker stops before the objects whose records it may hold go away.
    DestroySubstanceSystem();
    // Takes back the time source and upload step installed by InitEngineCoreSystems, before the
    // managers they read are deleted.
    SubstanceSystem::SetTimeSource(nullptr);
    SetLoadingUploadStep(nullptr);
    // Objects still queued for deletion go first, on the delete thread, while
    // the managers their destructors ask for exist; the teardown then deletes
    // on this thread.
    StopBatchDeleteThread();
    CleanupAllObjects();
    // The reverse of start-up, where modules were initialised before the class callbacks ran. The
    // render buffer manager, created before the modules, is likewise cleaned up after them.
    RunClassCleanupCallbacks();
    RunModuleCleanupCallbacks(GetModuleCallbacks());
    CallService(services.releaseShadowCollectionBuffers);
    CallService(services.cleanupRenderBufferManager);
    RunCallbacks(GetGlobalCallbacks().exitCallbacks);
    // Must follow the run above; unregistering earlier would skip the release of the intermediate
    // renderers.
    GetGlobalCallbacks().exitCallbacks.Unregister(&ReleaseIntermediateRenderersAtExit);
    CleanupEngineRuntime();
    // Both kinds of worker end after the runtime clean-up. The job queue may not exist if
    // InitEngineRuntime was not reached.
    GetBackgroundWorkers().Stop();
    if (JobQueueExists())
        DestroyJobQueue();
    DestroyMessageHandler();
    DestroyDefaultCursorRecord();
    ReleaseScreenManager();
}

// Mirrors RuntimeInitialize in reverse: registered clean-ups, then the file system, then the
// thread's memory state, which goes last because the steps before it still free memory.
void RuntimeCleanup()
{
    if (!s_RuntimeInitialized)
        return;
    s_RuntimeInitialized = false;
    ExecuteCleanup();
    DestroyFileSystem();
    ClearCurrentDirectory();
    GetMemoryManager().MaintainAllocators(0);
    MemoryManagerThreadCleanup();
}
