#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

// Test support for the persistent manager and the loading thread: classes
// that record their after-load calls, writers of serialized files made of
// them, and a fixture with a fresh file system, read manager and persistent
// manager per test.

// Class IDs the tests use for their own classes: a plain asset, a manager
// (game-manager bucket), a component and a behaviour of a free class ID;
// animator and script behaviour stand-ins take the engine's IDs.
constexpr int kTestAssetClassID = 10;
constexpr int kTestManagerClassID = 12;
constexpr int kTestComponentClassID = 14;
constexpr int kTestRecorderBehaviourClassID = 324;
constexpr int kTestAnimatorClassID = 95;
constexpr int kTestBehaviourClassID = 114;

struct AwakeRecord
{
    int classID;
    int32_t instanceID;
    int mode;
};

// Every after-load call of the test classes, in call order.
std::vector<AwakeRecord>& GetAwakeLog();
// When set, every test object dereferences its reference in the middle of its read.
void SetDereferenceDuringRead(bool dereference);
bool GetDereferenceDuringRead();
// Called at the end of every test object's AwakeAfterLoad; null for none.
typedef void (*AwakeHook)(Object& object);
void SetAwakeHook(AwakeHook hook);
void RecordAwake(Object& object, int mode);

// Every load-time repair call of the test objects, with the number of
// after-load calls made before it.
struct ConsistencyCheckRecord
{
    int32_t instanceID;
    size_t awakeCallsBefore;
};
std::vector<ConsistencyCheckRecord>& GetConsistencyCheckLog();

// The layout of every test object: a value and one reference.
template <int kID> class TestRecorderObject : public Object
{
public:
    TestRecorderObject(MemoryLabel label, CreationMode mode) : Object(label, mode) {}
    int GetClassID() const override { return kID; }
    void AwakeAfterLoad(int mode) override { RecordAwake(*this, mode); }
    void CheckConsistency() override
    {
        GetConsistencyCheckLog().push_back(ConsistencyCheckRecord{GetInstanceID(), GetAwakeLog().size()});
    }
    void AfterReadFromFile() override { ++m_AfterReadCount; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Reference, "m_Reference");
        if constexpr (TransferFunction::kIsReading)
        {
            if (GetDereferenceDuringRead())
                m_DereferencedDuringRead = static_cast<Object*>(m_Reference);
        }
    }
    void TransferWrite(StreamWrite& t) override { Transfer(t); }
    void TransferRead(StreamRead& t) override { Transfer(t); }
    void TransferRemap(PPtrRemap& t) override { Transfer(t); }
    void TransferTypeTree(TypeTreeBuild& t) override { Transfer(t); }
    void TransferSwappedRead(SwappedStreamRead& t) override { Transfer(t); }
    void TransferConvertingRead(ConvertingRead& t) override { Transfer(t); }

    int32_t m_Value = 0;
    PPtr<Object> m_Reference;
    Object* m_DereferencedDuringRead = nullptr;
    int m_AfterReadCount = 0;
};
typedef TestRecorderObject<kTestAssetClassID> TestAsset;

// A project-wide manager of a given class ID, without fields.
template <int kID> class TestGlobalManager : public GlobalGameManager
{
public:
    TestGlobalManager(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kID; }
    void AwakeAfterLoad(int mode) override { RecordAwake(*this, mode); }
};

// Brings the object model up once per test program with the test classes,
// PreloadData and stand-ins of the preloaded global managers registered.
void InitializePersistenceTestClasses();

struct TestFileObject
{
    int64_t pathID;
    int classID;
    int32_t value = 0;
    int32_t referenceFileID = 0;
    int64_t referencePathID = 0;
};

// Serialized-file bytes of test objects (value and reference) and managers
// (no fields), with the given external references (FileID k + 1 = externals[k]).
std::vector<uint8_t> MakePersistentTestFile(const std::vector<TestFileObject>& objects,
                                            const std::vector<std::string>& externals = {},
                                            uint32_t version = 15);
// A PreloadData at path ID 1 whose assets are (FileID, path ID) pairs, followed by the given objects.
std::vector<uint8_t> MakePreloadDataFile(const std::vector<std::pair<int32_t, int64_t>>& assets,
                                         const std::vector<TestFileObject>& objects,
                                         const std::vector<std::string>& externals = {});

// Writes the player's data files into a folder: "globalgamemanagers" (the six
// preloaded managers and the test manager in slot 12's place),
// "globalgamemanagers.assets" (PreloadData listing two assets of its own),
// "level0" (five scene objects referencing each other and the shared assets)
// and "sharedassets0.assets" (PreloadData listing three assets).
void WritePlayerDataFixtures(const std::string& folder);

// A temporary folder, the file system, the read manager and a persistent
// manager per test; objects the test brought into the instance-ID map are
// deleted at the end.
class PersistentManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitializePersistenceTestClasses(); }
    void SetUp() override;
    void TearDown() override;

    std::string PathOf(const char* name) const { return m_Folder + "/" + name; }
    void WriteFile(const char* name, const std::vector<uint8_t>& bytes) const;

    std::string m_Folder;
    std::set<int32_t> m_LiveBefore;
};
