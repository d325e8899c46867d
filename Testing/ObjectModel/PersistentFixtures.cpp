#include "Testing/ObjectModel/PersistentFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <unistd.h>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/Loading/PreloadData.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
std::vector<AwakeRecord> s_AwakeLog;
bool s_DereferenceDuringRead = false;
AwakeHook s_AwakeHook = nullptr;

template <class T> void RegisterTestClass(int classID, int baseClassID, const char* name)
{
    RegisterBaseClassIfNeeded(baseClassID);
    RegisterObjectClass(classID, baseClassID, name, sizeof(T), &ProduceObjectOfClass<T>, false);
}

void AppendReferenceObject(std::vector<uint8_t>& out, const TestFileObject& object)
{
    AppendValue(out, object.value, false);
    AppendValue(out, object.referenceFileID, false);
    AppendValue(out, object.referencePathID, false);
}

bool HasFields(int classID)
{
    return classID == kTestAssetClassID || classID == kTestComponentClassID ||
           classID == kTestRecorderBehaviourClassID || classID == kTestAnimatorClassID ||
           classID == kTestBehaviourClassID;
}

SerializedFileDescription Describe(const std::vector<TestFileObject>& objects,
                                   const std::vector<std::string>& externals, uint32_t version)
{
    SerializedFileDescription description;
    description.version = version;
    description.withTypeTrees = false;
    std::set<int> classIDs;
    for (const TestFileObject& object : objects)
    {
        SerializedFileDescription::Object record;
        record.pathID = object.pathID;
        record.typeID = object.classID;
        record.classID = static_cast<uint16_t>(object.classID);
        if (HasFields(object.classID))
            AppendReferenceObject(record.bytes, object);
        description.objects.push_back(record);
        classIDs.insert(object.classID);
    }
    for (int classID : classIDs)
    {
        SerializedFileDescription::Type type;
        type.typeID = classID;
        description.types.push_back(type);
    }
    for (const std::string& path : externals)
    {
        SerializedFileDescription::External external;
        external.path = path;
        description.externals.push_back(external);
    }
    return description;
}

int RemoveItem(const char* path, const struct stat*, int, struct FTW*)
{
    remove(path);
    return 0;
}
} // namespace

std::vector<AwakeRecord>& GetAwakeLog()
{
    return s_AwakeLog;
}
std::vector<ConsistencyCheckRecord>& GetConsistencyCheckLog()
{
    static std::vector<ConsistencyCheckRecord> s_Log;
    return s_Log;
}
void SetDereferenceDuringRead(bool dereference)
{
    s_DereferenceDuringRead = dereference;
}
bool GetDereferenceDuringRead()
{
    return s_DereferenceDuringRead;
}
void SetAwakeHook(AwakeHook hook)
{
    s_AwakeHook = hook;
}

void RecordAwake(Object& object, int mode)
{
    s_AwakeLog.push_back(AwakeRecord{object.GetClassID(), object.GetInstanceID(), mode});
    if (s_AwakeHook != nullptr)
        s_AwakeHook(object);
}

void InitializePersistenceTestClasses()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    InitNativeClassRegistrations();
    // Registered before the class list so that these replace its data rows.
    RegisterNativeClass_PreloadData();
    RegisterTestClass<TestAsset>(kTestAssetClassID, 0, "PersistentTestAsset");
    RegisterTestClass<TestGlobalManager<kTestManagerClassID>>(kTestManagerClassID, 6,
                                                              "PersistentTestManager");
    RegisterTestClass<TestRecorderObject<kTestComponentClassID>>(kTestComponentClassID, 2,
                                                                 "PersistentTestComponent");
    RegisterTestClass<TestRecorderObject<kTestRecorderBehaviourClassID>>(kTestRecorderBehaviourClassID, 8,
                                                                         "PersistentTestBehaviour");
    RegisterTestClass<TestRecorderObject<kTestAnimatorClassID>>(kTestAnimatorClassID, 320, "Animator");
    RegisterTestClass<TestRecorderObject<kTestBehaviourClassID>>(kTestBehaviourClassID, 8, "MonoBehaviour");
    RegisterTestClass<TestGlobalManager<129>>(129, 6, "PlayerSettings");
    RegisterTestClass<TestGlobalManager<13>>(13, 6, "InputManager");
    RegisterTestClass<TestGlobalManager<141>>(141, 6, "BuildSettings");
    RegisterTestClass<TestGlobalManager<30>>(30, 6, "GraphicsSettings");
    RegisterTestClass<TestGlobalManager<47>>(47, 6, "QualitySettings");
    RegisterTestClass<TestGlobalManager<300>>(300, 6, "RuntimeInitializeOnLoadManager");
    InitializeClassRegistry();
    InitializeGameManagerClassIDs();
}

std::vector<uint8_t> MakePersistentTestFile(const std::vector<TestFileObject>& objects,
                                            const std::vector<std::string>& externals, uint32_t version)
{
    return WriteSerializedFile(Describe(objects, externals, version));
}

std::vector<uint8_t> MakePreloadDataFile(const std::vector<std::pair<int32_t, int64_t>>& assets,
                                         const std::vector<TestFileObject>& objects,
                                         const std::vector<std::string>& externals)
{
    std::vector<TestFileObject> all;
    all.push_back(TestFileObject{1, PreloadData::kClassID});
    all.insert(all.end(), objects.begin(), objects.end());
    SerializedFileDescription description = Describe(all, externals, 15);
    std::vector<uint8_t>& bytes = description.objects[0].bytes;
    AppendValue(bytes, int32_t(0), false);
    AppendValue(bytes, static_cast<int32_t>(assets.size()), false);
    for (const std::pair<int32_t, int64_t>& asset : assets)
    {
        AppendValue(bytes, asset.first, false);
        AppendValue(bytes, asset.second, false);
    }
    AppendValue(bytes, int32_t(0), false);
    return WriteSerializedFile(description);
}

void WritePlayerDataFixtures(const std::string& folder)
{
    // Slot s's manager has path ID s + 1; the preloaded slots are 0, 1, 6, 10, 11 and 19.
    WriteBytesToPath(folder + "/globalgamemanagers",
                     MakePersistentTestFile({{1, 129}, {2, 13}, {7, 30}, {11, 141}, {12, 47}, {20, 300}}));
    WriteBytesToPath(folder + "/globalgamemanagers.assets",
                     MakePreloadDataFile({{0, 2}, {0, 3}},
                                         {{2, kTestAssetClassID, 20, 0, 3}, {3, kTestAssetClassID, 30}}));
    WriteBytesToPath(folder + "/sharedassets0.assets",
                     MakePreloadDataFile({{0, 2}, {0, 3}, {0, 4}}, {{2, kTestAssetClassID, 200},
                                                                    {3, kTestAssetClassID, 300, 0, 2},
                                                                    {4, kTestAssetClassID, 400}}));
    WriteBytesToPath(folder + "/level0", MakePersistentTestFile({{1, kTestManagerClassID},
                                                                 {2, kTestComponentClassID, 2, 0, 3},
                                                                 {3, kTestComponentClassID, 3, 1, 2},
                                                                 {4, kTestBehaviourClassID, 4, 0, 2},
                                                                 {5, kTestBehaviourClassID, 5, 1, 4}},
                                                                {"sharedassets0.assets"}));
}

void PersistentManagerTest::SetUp()
{
    char pattern[] = "/tmp/orvex-persist-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Folder = pattern;
    CreateFileSystem();
    CreateAsyncReadManager();
    CreatePersistentManager();
    GetAwakeLog().clear();
    GetConsistencyCheckLog().clear();
    SetDereferenceDuringRead(false);
    SetAwakeHook(nullptr);
    GetInstanceIDMap()->ForEach([this](int32_t instanceID, Object*) { m_LiveBefore.insert(instanceID); });
}

void PersistentManagerTest::TearDown()
{
    DestroyPersistentManager();
    std::vector<int32_t> created;
    GetInstanceIDMap()->ForEach(
        [&](int32_t instanceID, Object*)
        {
            if (m_LiveBefore.count(instanceID) == 0)
                created.push_back(instanceID);
        });
    for (int32_t instanceID : created)
        DeleteObjectLocked(GetInstanceIDMap()->Find(instanceID));
    for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
        SetGameManagerInSlot(slot, nullptr);
    nftw(m_Folder.c_str(), RemoveItem, 16, FTW_DEPTH | FTW_PHYS);
    ClearCurrentDirectory();
    DestroyFileSystem();
}

void PersistentManagerTest::WriteFile(const char* name, const std::vector<uint8_t>& bytes) const
{
    ASSERT_TRUE(WriteBytesToPath(PathOf(name), bytes));
}
