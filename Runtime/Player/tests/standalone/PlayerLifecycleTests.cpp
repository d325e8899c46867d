// The player's whole life on a data folder written from the engine's own
// settings classes, in a fresh process: start-up without and with graphics
// (no device), the first scene with its load-time script methods, a few
// frames, shutdown.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Files/Loading/PreloadData.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Testing/TestSupport.h"

namespace lifecycle_test
{
std::string s_Folder;
std::string s_Console;
std::string s_Calls;
double s_Clock = 100.0;

double FakeClock()
{
    return s_Clock;
}

int RecordConsole(int, const char* format, va_list args)
{
    char line[1024];
    vsnprintf(line, sizeof(line), format, args);
    s_Console += line;
    return 0;
}

// A core-library class whose methods the load-time manager of the data names.
class Probe : public zembla::Object
{
    ZEMBLA_CLASS(Probe, zembla::Object)
public:
    static void Record(const char* when)
    {
        const RuntimeScene* scene = GetRuntimeSceneManager()->GetActiveScene();
        s_Calls += std::string(when) + ":" + (scene != nullptr ? scene->GetPath().c_str() : "none") + ";";
    }
    static void Before() { Record("before"); }
    static void After() { Record("after"); }
};

void ZemblaDescribe(zembla::ClassBuilder<Probe>& c)
{
    constexpr uint32_t kStaticPublic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Name("Boot", "Probe").Image(zembla::kCorlibAssemblyName).Flags(zembla::kTypeAttrPublic);
    c.Method<&Probe::Before>("Before", kStaticPublic);
    c.Method<&Probe::After>("After", kStaticPublic);
}
ZEMBLA_REGISTER(Probe);

// ---- the data folder, written by a child process that has only the class registry up ----

struct FileObject
{
    Object* object;
    int64_t pathID;
};

std::vector<uint8_t> WriteObjects(const std::vector<FileObject>& objects)
{
    SerializedFileDescription description;
    std::vector<TypeTree> trees(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        Object& object = *objects[i].object;
        GenerateTypeTree(object, trees[i], 0);
        SerializedFileDescription::Type type;
        type.typeID = object.GetClassID();
        type.tree = &trees[i];
        description.types.push_back(type);
        SerializedFileDescription::Object record;
        record.pathID = objects[i].pathID;
        record.typeID = object.GetClassID();
        record.classID = static_cast<uint16_t>(object.GetClassID());
        MemoryStream stream;
        StreamWrite transfer(kTransferFileRelativeReferences);
        transfer.GetCachedWriter().InitWrite(stream.writer);
        object.TransferWrite(transfer);
        transfer.GetCachedWriter().CompleteWriting();
        record.bytes = stream.Bytes();
        description.objects.push_back(record);
    }
    return WriteSerializedFile(description);
}

template <class T> T* NewManager()
{
    T* manager = static_cast<T*>(ProduceObject(T::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    manager->Reset();
    return manager;
}

void WriteDataFolder(const std::string& folder)
{
    OrvexTestRuntimeInitialize();
    InitNativeClassRegistrations();
    RegisterNativeClass_PreloadData();
    InitializeClassRegistry();
    InitializeGameManagerClassIDs();

    BuildSettings* build = NewManager<BuildSettings>();
    build->SetScenes(dynamic_array<EngineString>{"Assets/Scenes/Main.scene"});
    RuntimeInitializeOnLoadManager* loadTime = NewManager<RuntimeInitializeOnLoadManager>();
    loadTime->GetAssemblyNames().assign({EngineString("mscorlib.dll")});
    loadTime->GetNamespaceNames().assign({EngineString("Boot")});
    RuntimeInitializeOnLoadManager::ClassInfo probe;
    probe.className = "Probe";
    loadTime->GetClassInfos().push_back(probe);
    RuntimeInitializeOnLoadManager::ClassMethodInfo method;
    method.methodName = "Before";
    loadTime->GetClassMethodInfos().push_back(method);
    method.methodName = "After";
    loadTime->GetClassMethodInfos().push_back(method);
    loadTime->GetBeforeMethodExecutionOrders().assign({0});
    loadTime->GetAfterMethodExecutionOrders().assign({1});

    // The manager of slot s is the object with path ID s + 1.
    const std::vector<FileObject> managers = {
        {NewManager<PlayerSettings>(), kPlayerSettingsSlot + 1},
        {NewManager<InputManager>(), kInputManagerSlot + 1},
        {NewManager<GraphicsSettings>(), kGraphicsSettingsSlot + 1},
        {NewManager<TimeManager>(), kTimeManagerSlot + 1},
        {build, kBuildSettingsSlot + 1},
        {NewManager<QualitySettings>(), kQualitySettingsSlot + 1},
        {loadTime, kRuntimeInitializeOnLoadManagerSlot + 1},
    };
    WriteBytesToPath(folder + "/globalgamemanagers", WriteObjects(managers));

    Object* preload = ProduceObject(150, 0, kMemBaseObject, kCreationModeRegister);
    WriteBytesToPath(folder + "/globalgamemanagers.assets", WriteObjects({{preload, 1}}));
    WriteBytesToPath(folder + "/sharedassets0.assets", WriteObjects({{preload, 1}}));
    WriteBytesToPath(folder + "/level0", WriteObjects({}));
}
} // namespace lifecycle_test

using namespace lifecycle_test;

TEST(PlayerLifecycle, StartsRunsFramesAndShutsDownOnAWrittenDataFolder)
{
    SetConsoleCallback(&RecordConsole);
    TimeManager::SetRealtimeSource(&FakeClock);
    const char* arguments[] = {"player"};
    RuntimeInitialize(1, arguments);
    // The platform layer's screen manager, as its start-up hands it over.
    GetPlayerServiceHooks().initScreenManager = &InitScreenManager;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(s_Folder.c_str(), s_Folder.c_str()));
    ASSERT_NE(nullptr, GetBuildSettingsPtr());
    EXPECT_EQ(1, GetBuildSettingsPtr()->GetSceneCount());
    ASSERT_NE(nullptr, GetRuntimeInitializeOnLoadManager());

    // The launch entry starts the managed runtime between the two start-up stages.
    const std::string scripts = s_Folder + "/scripts";
    std::filesystem::create_directories(scripts + "/Metadata");
    zembla::MetadataManifest manifest;
    manifest.imageFileNames = {"mscorlib.dll"};
    zembla::WriteMetadataManifest(scripts + "/Metadata/global-metadata.dat", manifest);
    const char* scriptArguments[] = {""};
    ASSERT_TRUE(InitializeScriptingRuntime(scripts.c_str(), scripts.c_str(), 1, scriptArguments));

    // Without the second global-managers file the graphics stage stops.
    const std::string assets = s_Folder + "/globalgamemanagers.assets";
    std::filesystem::rename(assets, assets + ".away");
    s_Console.clear();
    EXPECT_FALSE(PlayerInitEngineGraphics());
    EXPECT_NE(
        std::string::npos,
        s_Console.find("PlayerInitEngineGraphics: PreloadData is missing. It should always be there.\n"))
        << s_Console;
    std::filesystem::rename(assets + ".away", assets);

    // A device whose driver lacks the OpenGL version its renderer needs is refused.
    {
        RecordingGfxDevice device(kGfxRendererOpenGLES3x);
        SetGfxDevice(&device);
        GetGraphicsCaps().rendererName = "Test GPU";
        GetGraphicsCaps().gles.glLevel = 2;
        EXPECT_FALSE(PlayerInitEngineGraphics());
        // The refusal is its own line; the rest of the console is checked below.
        const std::string refusal =
            "PlayerInitEngineGraphics: GPU not supported; Your GPU (Test GPU) or driver doesn't support OpenGL ES 3\n";
        const size_t at = s_Console.find(refusal);
        ASSERT_NE(std::string::npos, at) << s_Console;
        s_Console.erase(at, refusal.size());
        SetGfxDevice(nullptr);
        GetGraphicsCaps().SetDefaults();
    }

    ASSERT_FALSE(IsGfxDevice());
    EXPECT_TRUE(PlayerInitEngineGraphics());
    EXPECT_NE(std::string::npos, s_Console.find("Initialize engine version: 5.3.0p0\n"));
    ASSERT_NE(nullptr, GetTimeManagerPtr());

    PlayerStartFirstScene();
    EXPECT_EQ("before:;after:Assets/Scenes/Main.scene;", s_Calls);
    const RuntimeScene* scene = GetRuntimeSceneManager()->GetActiveScene();
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(0, scene->GetBuildIndex());

    struct Frame
    {
        double clock;
        double time;
        float deltaTime;
    };
    // The first frame does not advance the game time and reads the reset
    // delta; the next advances by it.
    // Procedural materials enabled: the processing system exists, reads the
    // game time and is stepped by every frame.
    ASSERT_EQ(nullptr, GetSubstanceSystem());
    SetSubstanceSystem(new SubstanceSystem(1));
    GetSubstanceSystem()->EnableRendering();
    EXPECT_TRUE(GetSubstanceSystem()->IsProcessing());
    const Frame frames[] = {{100.5, 0.0, 0.02f}, {100.6, 0.02, 0.02f}, {100.65, 0.07, 0.05f}};
    for (const Frame& frame : frames)
    {
        s_Clock = frame.clock;
        PlayerLoop();
        EXPECT_NEAR(frame.time, GetTimeManager().GetCurTime(), 1e-6) << frame.clock;
        EXPECT_NEAR(frame.deltaTime, GetTimeManager().GetDeltaTime(), 1e-6) << frame.clock;
        EXPECT_NEAR(frame.time, SubstanceSystem::GetSourceTime(), 1e-6) << frame.clock;
    }
    EXPECT_EQ(3, GetTimeManager().GetFrameCount());
    // The first frame handed the enabling command to the worker.
    for (int i = 0; i < 2000 && GetSubstanceSystem()->IsProcessing(); ++i)
        Thread::Sleep(0.001);
    EXPECT_FALSE(GetSubstanceSystem()->IsProcessing());

    EXPECT_TRUE(PlayerCleanup(true));
    EXPECT_EQ(nullptr, GetSubstanceSystem());
    EXPECT_EQ(0.0, SubstanceSystem::GetSourceTime());
    EXPECT_EQ(nullptr, zembla_get_domain());
    RuntimeCleanup();
    TimeManager::SetRealtimeSource(nullptr);
    SetConsoleCallback(nullptr);

    // Nothing else was reported, apart from the scripting bridge's reports of
    // the engine assembly's classes, which this data does not ship.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = s_Console.find('\n', start)) != std::string::npos; start = end + 1)
    {
        const std::string line = s_Console.substr(start, end - start);
        if (line.empty() || line == " " || line.rfind("(Filename:", 0) == 0 ||
            line.rfind("Unable to find ", 0) == 0 || line.rfind("UnloadTime: ", 0) == 0)
            continue;
        // This data ships no built-in resources, so the error shader is missing.
        if (line == "The resource Internal-ErrorShader.shader could not be loaded from the resource file!")
            continue;
        lines.push_back(line);
    }
    EXPECT_EQ((std::vector<std::string>{
                  "Initialize engine version: 5.3.0p0",
                  "PlayerInitEngineGraphics: PreloadData is missing. It should always be there."}),
              lines);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    char pattern[] = "/tmp/orvex-player-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    s_Folder = pattern;
    // The data folder is written with the class registry up, which the
    // start-up under test brings up itself: a child process writes it.
    const pid_t child = fork();
    if (child == 0)
    {
        WriteDataFolder(s_Folder);
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 1;
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(s_Folder);
    return result;
}
