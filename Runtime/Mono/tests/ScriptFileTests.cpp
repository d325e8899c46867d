// Script assets and script behaviours read from serialized files: the
// behaviour's link to its script, the script's old assembly identifiers, and
// the name a damaged behaviour record is reported under.
#include <ftw.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

using namespace mono_test;
using zembla::ClassOf;

namespace
{
// Callback for nftw. std::remove deletes files as well as empty directories, and a result other
// than zero stops the walk.
int RemoveItem(const char* path, const struct stat*, int, struct FTW*)
{
    return std::remove(path);
}

// A script asset in its first stored form, which named the assembly by an identifier.
class VersionOneScript : public Object
{
public:
    VersionOneScript(MemoryLabel label, CreationMode mode) : Object(label, mode) {}
    // Stored under the class ID of MonoScript, so loading the file creates a MonoScript from this
    // older layout.
    int GetClassID() const override { return MonoScript::kClassID; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Marks the record as the first form, which lets the loading side recognise that the
        // assembly identifier still has to be converted.
        transfer.SetVersion(1);
        // The names and the order of these calls are the stored layout. Each Align after a string
        // brings the next field to a multiple of four: "MonoBehaviour" takes 4 + 13 = 17 bytes and
        // is padded to 20.
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
        transfer.Transfer(m_ClassName, "m_ClassName");
        transfer.Align();
        transfer.Transfer(m_Namespace, "m_Namespace");
        transfer.Align();
        transfer.Transfer(m_AssemblyIdentifier, "m_AssemblyIdentifier");
        transfer.Align();
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript");
        transfer.Align();
    }
    // Writing and type tree building run the same Transfer, so the bytes and the layout that
    // describes them cannot drift apart.
    void TransferWrite(StreamWrite& transfer) override { Transfer(transfer); }
    void TransferTypeTree(TypeTreeBuild& transfer) override { Transfer(transfer); }

    EngineString m_Name;
    int32_t m_ExecutionOrder = 0;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyIdentifier;
    bool m_IsEditorScript = false;
};

// Gives each test a temporary folder and its own file system and persistent manager, and destroys
// afterwards whatever objects the test left alive.
class ScriptFileTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        // A writable array, because mkdtemp replaces the six X characters in place with the name
        // it chose.
        char pattern[] = "/tmp/orvex-scripts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        CreateFileSystem();
        CreateAsyncReadManager();
        CreatePersistentManager();
        // Taken last, so that objects which setting up created count as already there and TearDown
        // leaves them alone.
        GetInstanceIDMap()->ForEach([this](int32_t instanceID, ::Object*)
                                    { m_LiveBefore.insert(instanceID); });
    }

    void TearDown() override
    {
        // The IDs are collected first and the objects destroyed afterwards, since destroying one
        // inside ForEach would change the map while it is being walked.
        std::vector<int32_t> created;
        GetInstanceIDMap()->ForEach(
            [&](int32_t instanceID, ::Object*)
            {
                if (m_LiveBefore.count(instanceID) == 0)
                    created.push_back(instanceID);
            });
        for (int32_t instanceID : created)
        {
            // Looked up again because destroying an earlier object, such as a game object, can
            // take others from the list with it.
            if (::Object* object = GetInstanceIDMap()->Find(instanceID))
                DestroyObjectImmediate(object, kDestroyObjectForced);
        }
        DestroyPersistentManager();
        ScriptComponentTest::TearDown();
        // FTW_DEPTH visits the contents before their folder, so that the folder is empty when its
        // turn comes. FTW_PHYS keeps the walk from following symbolic links out of it.
        nftw(m_Folder.c_str(), RemoveItem, 16, FTW_DEPTH | FTW_PHYS);
        ClearCurrentDirectory();
        DestroyFileSystem();
    }

    std::string PathOf(const char* name) const { return m_Folder + "/" + name; }

    void Write(const char* name, LiveObjectFileWriter& writer) const
    {
        // A failed ASSERT_TRUE leaves this helper but not the calling test, which goes on and is
        // marked as failed.
        ASSERT_TRUE(WriteBytesToPath(PathOf(name), writer.Write()));
    }

    ::Object* Loaded(const char* name, int64_t pathID)
    {
        const int32_t instanceID =
            GetPersistentManager().InstanceIDFromPathAndLocalID(PathOf(name).c_str(), pathID);
        // Gives null when no live object has the ID, so tests load the file first; their
        // dynamic_cast passes the null on to ASSERT_NE.
        return GetInstanceIDMap()->Find(instanceID);
    }

    // "scripts.assets" holds the Recorder script at path ID 1; "scene" a game
    // object with a Recorder behaviour referring to it (the behaviour's
    // record states `sizeExtra` more bytes than it holds). The live objects
    // written are destroyed again. Returns the behaviour's path ID.
    int64_t WriteScriptAndScene(uint32_t sizeExtra)
    {
        // Has to exist before AddScript, so that the new behaviour can refer to it; the check
        // below confirms the link.
        MonoScript* script = CreateMonoScriptForClass(ClassOf<Recorder>());
        script->SetName("Recorder");
        LiveObjectFileWriter scripts;
        scripts.Add(*script);
        Write("scripts.assets", scripts);

        GameObject& gameObject = CreateGameObjectWithName("Walker");
        ::MonoBehaviour& behaviour = AddScript(gameObject, ClassOf<Recorder>());
        EXPECT_EQ(behaviour.GetScriptInstanceID(), script->GetInstanceID());
        LiveObjectFileWriter scene;
        // In memory the behaviour refers to the script by instance ID. The scene file needs a file
        // and a path ID instead, and the script has path ID 1 as the one object added to
        // "scripts.assets".
        scene.MapExternalReference(script->GetInstanceID(), scene.AddExternal(PathOf("scripts.assets")), 1);
        scene.AddHierarchy(gameObject);
        // Something after the behaviour, so that a longer record stays inside the file.
        GameObject& after = CreateGameObjectWithName("After");
        scene.AddHierarchy(after);
        // Set before Write, which produces the file's bytes; afterwards it would no longer reach
        // the record.
        scene.SetRecordedSizeExtra(behaviour, sizeExtra);
        Write("scene", scene);
        // Asked for while the behaviour still exists, since destroying the game object below ends
        // it.
        const int64_t pathID = scene.GetPathID(behaviour);

        DestroyObjectImmediate(&gameObject, kDestroyObjectForced);
        DestroyObjectImmediate(&after, kDestroyObjectForced);
        // With the written objects gone, a test that finds the script or the behaviour later must
        // have got it from the files.
        DestroyObjectImmediate(script, 0);
        // Drops the calls that the live behaviour logged while it was being created and destroyed,
        // so a test starts from an empty log.
        CallLog().clear();
        return pathID;
    }

    std::string m_Folder;
    std::set<int32_t> m_LiveBefore;
};
} // namespace

TEST_F(ScriptFileTest, BehaviourReadFromAFileRunsTheScriptItRefersTo)
{
    const int64_t behaviourPathID = WriteScriptAndScene(0);
    EXPECT_EQ(GetPersistentManager().LoadFileCompletely(PathOf("scripts.assets").c_str()), 0);
    EXPECT_EQ(GetPersistentManager().LoadFileCompletely(PathOf("scene").c_str()), 0);

    auto* script = dynamic_cast<MonoScript*>(Loaded("scripts.assets", 1));
    ASSERT_NE(script, nullptr);
    auto* behaviour = dynamic_cast<::MonoBehaviour*>(Loaded("scene", behaviourPathID));
    ASSERT_NE(behaviour, nullptr);
    // The path reference stored in the scene has been turned back into the instance ID of the
    // script just loaded.
    EXPECT_EQ(behaviour->GetScriptInstanceID(), script->GetInstanceID());
    EXPECT_EQ(behaviour->GetScriptClass(), ClassOf<Recorder>());
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    // Checks the link in the other direction: the script instance points back to its native
    // behaviour.
    EXPECT_EQ(ScriptingObjectGetCachedPtr(behaviour->GetInstance()), behaviour);
    // Read as an asset: nothing runs until a copy enters the scene.
    EXPECT_EQ(JoinedCallLog(), "");

    auto* clone = static_cast<GameObject*>(CloneObject(behaviour->GetGameObject()));
    ASSERT_NE(clone, nullptr);
    m_Created.push_back(clone->GetInstanceID());
    auto* cloned =
        static_cast<::MonoBehaviour*>(clone->FindComponentByExactClassID(::MonoBehaviour::kClassID));
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetScriptInstanceID(), script->GetInstanceID());
    // Cloning runs Awake and OnEnable at once, while Start waits for the first update. The log is
    // not cleared in between, so the next check repeats these two.
    EXPECT_EQ(JoinedCallLog(), "Awake OnEnable");
    RunUpdate();
    EXPECT_EQ(JoinedCallLog(), "Awake OnEnable Start Update");
}

TEST_F(ScriptFileTest, DamagedBehaviourRecordIsReportedUnderItsScriptsName)
{
    // The record claims four bytes more than the behaviour's fields use, which is the mismatch the
    // message reports.
    WriteScriptAndScene(4);
    // Loaded before the scene so that the script is available when the message needs its class
    // name.
    EXPECT_EQ(GetPersistentManager().LoadFileCompletely(PathOf("scripts.assets").c_str()), 0);
    LogCapture capture;
    // Ends after "(Read ", which keeps the rest of the message out of the comparison.
    capture.Expect(
        "A script behaviour (probably AppScripts.Recorder?) has a different serialization layout when "
        "loading. (Read ");
    // One mismatched record does not make the whole file fail: the load still answers 0.
    EXPECT_EQ(GetPersistentManager().LoadFileCompletely(PathOf("scene").c_str()), 0);
}

TEST_F(ScriptFileTest, FirstFormScriptsConvertTheirAssemblyIdentifier)
{
    // The first three members are what the old record stores; the last two are what the loaded
    // script must report.
    struct Case
    {
        const char* identifier;
        const char* namespaze;
        const char* className;
        const char* assembly;
        const char* convertedNamespace;
    };
    // The two engine identifiers come with an empty namespace and must gain one as well as a
    // library name. "AppScripts" keeps its namespace and becomes "Assembly - AppScripts.dll".
    const Case cases[] = {
        {"Orvex Engine Special", "", "MonoBehaviour", "OrvexEngine.dll", "OrvexEngine"},
        {"Orvex Editor Special", "", "Editor", "OrvexEditor.dll", "OrvexEditor"},
        {"AppScripts", "AppScripts", "Recorder", "Assembly - AppScripts.dll", "AppScripts"},
    };
    LiveObjectFileWriter writer;
    std::vector<VersionOneScript*> records;
    for (const Case& c : cases)
    {
        auto* record = static_cast<VersionOneScript*>(AllocateInstanceID(
            ProduceObjectOfClass<VersionOneScript>(kMemBaseObject, kCreationModeRegister)));
        record->m_Name = c.className;
        record->m_ExecutionOrder = 7;
        record->m_ClassName = c.className;
        record->m_Namespace = c.namespaze;
        record->m_AssemblyIdentifier = c.identifier;
        writer.Add(*record);
        records.push_back(record);
    }
    Write("scripts.assets", writer);
    // The records stay alive until the file is written and go before it is loaded, so the scripts
    // found below come from the file.
    for (VersionOneScript* record : records)
        DestroyAndFreeObject(record);

    EXPECT_EQ(GetPersistentManager().LoadFileCompletely(PathOf("scripts.assets").c_str()), 0);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // Path IDs start at 1 and follow the order of the Add calls, so case 0 is object 1 and
        // case 2 is object 3.
        auto* script = dynamic_cast<MonoScript*>(Loaded("scripts.assets", static_cast<int64_t>(i + 1)));
        ASSERT_NE(script, nullptr) << i;
        EXPECT_STREQ(script->GetAssemblyName().c_str(), cases[i].assembly);
        EXPECT_STREQ(script->GetNameSpace().c_str(), cases[i].convertedNamespace);
        EXPECT_STREQ(script->GetScriptClassName().c_str(), cases[i].className);
        // Stored between two strings in the old layout, so a wrong order or a missed alignment
        // there would show up here.
        EXPECT_EQ(script->GetExecutionOrder(), 7);
    }
}
