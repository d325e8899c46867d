// The shader name registry: lookups by name with the hidden-shader rule and
// the renamed built-in shaders, and its serialized form.
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Shaders/tests/ShaderObjectTestSupport.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// Serializes an object into memory and returns its bytes as one flat vector, so that tests can
// check exact offsets. CompleteWriting comes before the length is read, because the writer may
// still be holding bytes back until then.
std::vector<uint8_t> WriteNative(Object& object, uint32_t flags)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(flags);
    write.GetCachedWriter().InitWrite(memory);
    object.TransferWrite(write);
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    // The memory writer stores its data in blocks of 256 bytes, so byte 300 is in block 1 at
    // offset 44. These constants must match the block size of the writer.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];
    return bytes;
}

class ScriptMapperTest : public ShaderObjectTest
{
protected:
    // A shader object with no text, named in the registry only.
    Shader& Register(const char* name, int hideFlags = 0)
    {
        // The object gets its instance ID before it is added to the registry, which uses that ID
        // to choose among shaders of one name.
        auto* shader = static_cast<Shader*>(
            AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
        shader->SetHideFlags(hideFlags);
        m_Mapper->AddShader(*shader, name);
        return *shader;
    }
};
} // namespace

TEST_F(ScriptMapperTest, FindsRegisteredAndRenamedNames)
{
    Shader& legacy = Register("Legacy Shaders/Diffuse");
    Shader& skybox = Register("Skybox/6 Sided");
    struct Case
    {
        const char* name;
        Shader* expected;
    };
    // Diffuse is not registered here and is found through the rename table, as is RenderFX/Skybox.
    // Lookup is case-sensitive; a leading space is tolerated but a trailing one is not.
    const Case cases[] = {
        {"Legacy Shaders/Diffuse", &legacy},
        {"Diffuse", &legacy},
        {" Diffuse", &legacy},
        {"diffuse", nullptr},
        {"Diffuse ", nullptr},
        {"RenderFX/Skybox", &skybox},
        {"Bumped Diffuse", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m_Mapper->FindShader(c.name)) << "'" << c.name << "'";
    // FindShaderByName does not consult the rename table, so the old name that FindShader resolves
    // gives null here.
    EXPECT_EQ(nullptr, m_Mapper->FindShaderByName("Diffuse"));
    // Pins the size of the rename table, so adding or removing an entry also means changing this
    // number.
    EXPECT_EQ(78, GetRenamedBuiltinShaderCount());
}

TEST_F(ScriptMapperTest, AmongShadersOfOneNameTheLaterUnhiddenOneWins)
{
    Shader& first = Register("Same");
    Shader& second = Register("Same");
    ASSERT_NE(first.GetInstanceID(), second.GetInstanceID());
    // Among equals the higher instance ID wins. The test compares the IDs instead of assuming that
    // the shader created later has the higher one.
    Shader* higher = first.GetInstanceID() > second.GetInstanceID() ? &first : &second;
    EXPECT_EQ(higher, m_Mapper->FindShader("Same"));

    Shader& hidden = Register("Hidden then ordinary", 61);
    Shader& ordinary = Register("Hidden then ordinary");
    // Whichever comes first in instance-ID order, the ordinary one is found.
    ASSERT_NE(hidden.GetInstanceID(), ordinary.GetInstanceID());
    EXPECT_EQ(&ordinary, m_Mapper->FindShader("Hidden then ordinary"));
    // Being hidden lowers a shader's rank but does not exclude it: with no ordinary shader of that
    // name, the hidden one is returned.
    Shader& alone = Register("Hidden alone", 61);
    EXPECT_EQ(&alone, m_Mapper->FindShader("Hidden alone"));
}

TEST_F(ScriptMapperTest, ANameWhoseShadersAreGoneFallsBackToTheRenameTable)
{
    Shader& legacy = Register("Legacy Shaders/VertexLit");
    Shader& gone = Register("VertexLit");
    // The name was registered, but its shader no longer exists, so the lookup goes on to the
    // rename table and reaches the legacy shader. Nowhere has no renamed counterpart and ends in
    // null.
    DestroyAndFreeObject(&gone);
    EXPECT_EQ(&legacy, m_Mapper->FindShader("VertexLit"));
    Shader& goneToo = Register("Nowhere");
    DestroyAndFreeObject(&goneToo);
    EXPECT_EQ(nullptr, m_Mapper->FindShader("Nowhere"));
}

TEST_F(ScriptMapperTest, ShaderListIsLeftOutUnderTheFlagUnlessPreloaded)
{
    Register("Listed");
    struct Case
    {
        uint32_t flags;
        bool preload;
        bool listed;
    };
    // The flag drops the list only when preloading is off; the other two rows write it.
    const Case cases[] = {{ScriptMapper::kTransferSkipShaderList, false, false},
                          {ScriptMapper::kTransferSkipShaderList, true, true},
                          {0, false, true}};
    for (const Case& c : cases)
    {
        m_Mapper->SetPreloadShaders(c.preload);
        const std::vector<uint8_t> bytes = WriteNative(*m_Mapper, c.flags);
        if (c.listed)
        {
            // More than 5 bytes means more than the 4-byte count and the closing flag, and the
            // first byte is the count of one shader. Without the list, a single zero byte remains,
            // which is the preload flag.
            ASSERT_GT(bytes.size(), 5u);
            EXPECT_EQ(1, bytes[0]);
        }
        else
        {
            ASSERT_EQ(1u, bytes.size());
            EXPECT_EQ(0, bytes[0]);
        }
    }
}

// A name inside the map's pairs aligns after its characters, as the string's
// type tree says: count, reference, length, 10 characters, 2 pad bytes, flag.
TEST_F(ScriptMapperTest, ANameInTheListIsAlignedBeforeTheFieldThatFollows)
{
    Register("UI/Default");
    m_Mapper->SetPreloadShaders(true);
    const std::vector<uint8_t> bytes = WriteNative(*m_Mapper, 0);
    // The total is 33 bytes. The characters start at 4 + 12 + 4 = 20 and end before 30, two pad
    // bytes reach the multiple of 4 at 32, and the preload flag follows. A name of 8 or 12
    // characters would need no padding and would not test this.
    ASSERT_EQ(4u + 12u + 4u + 12u + 1u, bytes.size());
    EXPECT_EQ(std::string("UI/Default"), std::string(bytes.begin() + 20, bytes.begin() + 30));
    EXPECT_EQ(0, bytes[30]);
    EXPECT_EQ(0, bytes[31]);
    EXPECT_EQ(1, bytes[32]);
}

// The parameter says whether the file is big-endian. WithParamInterface supplies it without adding
// a second testing::Test base to the fixture.
class ScriptMapperFileTest : public ScriptMapperTest, public testing::WithParamInterface<bool>
{
};

TEST_P(ScriptMapperFileTest, ReadRegistryRebuildsTheNameIndex)
{
    const bool bigEndian = GetParam();
    {
        Shader& a = Register("Alpha/Diffuse");
        Shader& b = Register("Beta");
        LiveObjectFileWriter writer(15, bigEndian);
        // The registry and both shaders go into the same file under local IDs 1 to 3, so the
        // registry's references can be resolved when it is loaded.
        writer.Add(*m_Mapper, 1);
        writer.Add(a, 2);
        writer.Add(b, 3);
        const char* name = bigEndian ? "mapper-big.assets" : "mapper.assets";
        ConsoleCapture console;
        WriteFile(name, writer.Write());
        ASSERT_EQ(0, GetPersistentManager().LoadFileCompletely(PathOf(name).c_str()));
        const int32_t id = GetPersistentManager().InstanceIDFromPathAndLocalID(PathOf(name).c_str(), 1);
        // Local ID 1 leads to the copy read from the file, not to m_Mapper. The cast gives null if
        // the object is missing or of another class.
        auto* loaded = dynamic_cast<ScriptMapper*>(GetInstanceIDMap()->Find(id));
        ASSERT_NE(nullptr, loaded);
        ASSERT_EQ(2u, loaded->GetShaders().m_ObjectToName.size());
        Shader* beta = loaded->FindShader("Beta");
        ASSERT_NE(nullptr, beta);
        // The originals are still alive under the same names, so persistence is checked to show
        // that this shader came from the file.
        EXPECT_TRUE(beta->IsPersistent());
        EXPECT_NE(nullptr, loaded->FindShader("Alpha/Diffuse"));
    }
}

// Runs the test once per byte order and names the runs Little and Big instead of numbering them.
INSTANTIATE_TEST_SUITE_P(ByteOrders, ScriptMapperFileTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Big" : "Little"; });
