// The shader object: parsing its text into a runtime shader, the default
// runtime, its compiled-program blob and serialized form, and the
// end-of-frame switches of shaders that failed while drawing.
#include <cstring>

#include <sys/stat.h>

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Mono/Scripting/LastSetPassRecord.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/CGProgram.h"
#include "Runtime/Shaders/tests/ShaderObjectTestSupport.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
// Shaders made from text in memory. The error shader is not there by default: a test that needs a
// default runtime calls MakeDefaultRuntime first, and the others see a null one.
class ShaderLifeTest : public ShaderObjectTest
{
protected:
    // The built-in resources file of the test folder, with the error and clear shaders.
    Shader& MakeDefaultRuntime()
    {
        // The directory, the Library folder and the file in it all have to be in place before
        // InitializeBuiltinResources runs.
        SetCurrentDirectory(m_Folder.c_str());
        mkdir(PathOf("Library").c_str(), 0755);
        WriteFile("Library/orvex default resources",
                  WriteShaderFile({MakeErrorShaderFixture(17), MakeClearShaderFixture(68)}));
        InitializeBuiltinResources();
        Shader* error = Shader::GetErrorShader();
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_NE(nullptr, error);
        EXPECT_NE(nullptr, GetDefaultShaderRuntime());
        m_DefaultSource = error;
        return *error;
    }
    Shader* m_DefaultSource = nullptr;
};

// Shaders that go through a serialized file. The bool parameter is the byte order of that file, so
// each test body runs once for little and once for big endian.
class ShaderFileTest : public ShaderObjectTest, public testing::WithParamInterface<bool>
{
protected:
    bool BigEndian() const { return GetParam(); }

    // Writes the shaders into `name`, loads the file and returns the shader at path ID 1.
    Shader* WriteAndLoad(const char* name, const std::vector<ShaderFixture>& shaders)
    {
        WriteFile(name, WriteShaderFile(shaders, BigEndian()));
        EXPECT_EQ(0, GetPersistentManager().LoadFileCompletely(PathOf(name).c_str()));
        // The lookup uses the first fixture's own path ID, so the shader a test wants back has to
        // be first in the list, and the list must not be empty. The result is null if no shader
        // was loaded under that ID.
        return LoadedShader(name, shaders.front().pathID);
    }
};

// A fixture whose programs live in the blob. Each pass takes two entries, one for the vertex and
// one for the fragment program, so passCount 1 gives entries 0 and 1.
ShaderFixture BlobShader(int64_t pathID, const std::string& name, int passCount)
{
    ShaderFixture shader;
    shader.pathID = pathID;
    shader.name = name;
    shader.script = MakeBlobShaderText(name, passCount);
    for (int i = 0; i < 2 * passCount; ++i)
        shader.entries.push_back(WriteGlslEs3ProgramBlob("void main() {}\n"));
    return shader;
}
} // namespace

// A text that cannot be used still leaves a live shader object: it is marked unsupported, takes
// the default runtime and announces the switch on the console.
TEST_F(ShaderLifeTest, FailingTextPrintsTheTwoLinesAndDrawsWithTheErrorShader)
{
    struct Case
    {
        const char* text;
        const char* name;
    };
    // The first text breaks before a name is read, so both the message and GetName show an empty
    // one. The second fails inside a pass, after the name was taken.
    const Case cases[] = {
        {"Shader { oops", ""},
        {"Shader \"Broken\" { SubShader { Pass { Program \"zz\" { } } } }", "Broken"},
    };
    for (const Case& c : cases)
    {
        // Has to exist before MakeShader, because setting the script parses at once and prints
        // there.
        ConsoleCapture console;
        Shader& shader = MakeShader(c.text);
        EXPECT_NE(std::string::npos, console.text().find(std::string("WARNING: Shader Unsupported: '") +
                                                         c.name + "' - Setting to default shader.\n"))
            << console.text();
        EXPECT_FALSE(shader.IsSupported());
        EXPECT_EQ(GetDefaultShaderRuntime(), shader.GetRuntimeShader());
        EXPECT_STREQ(c.name, shader.GetName());
    }
}

// Takes one shader object from a failing text to a good one and back to a failing one. SetScript's
// result has to follow the text just given, not the state the shader was in before.
TEST_F(ShaderLifeTest, SetScriptOnADefaultRuntimeShaderTellsWhetherTheTextIsSupported)
{
    // Without this the default runtime would be null, and the comparisons below could not tell a
    // shader on the error runtime from one with no runtime.
    MakeDefaultRuntime();
    ASSERT_NE(nullptr, GetDefaultShaderRuntime());
    ConsoleCapture failing;
    Shader& shader = MakeShader("Shader { oops");
    EXPECT_EQ(GetDefaultShaderRuntime(), shader.GetRuntimeShader());

    // A good text replaces the default runtime with one of the shader's own and also updates the
    // name.
    EXPECT_TRUE(shader.SetScript(EngineString(TextShaderSource("Good").c_str())));
    EXPECT_NE(GetDefaultShaderRuntime(), shader.GetRuntimeShader());
    EXPECT_TRUE(shader.IsSupported());
    EXPECT_STREQ("Good", shader.GetName());
    {
        ConsoleCapture console;
        EXPECT_FALSE(
            shader.SetScript(EngineString("Shader \"Bad\" { SubShader { Pass { Program \"zz\" { } } } }")));
    }
    // The runtime from the good text is not kept once a later text fails.
    EXPECT_EQ(GetDefaultShaderRuntime(), shader.GetRuntimeShader());
}

TEST_F(ShaderLifeTest, BuiltinErrorAndClearShadersComeFromTheResources)
{
    Shader& error = MakeDefaultRuntime();
    EXPECT_EQ(&error, Shader::GetErrorShader());
    // The default runtime is the error shader's own runtime, not a copy, so it is valid only as
    // long as that shader keeps it.
    EXPECT_EQ(GetDefaultShaderRuntime(), error.GetRuntimeShader());
    EXPECT_STREQ("Hidden/InternalErrorShader", error.GetName());
    Shader* clear = Shader::GetClearShader();
    ASSERT_NE(nullptr, clear);
    EXPECT_TRUE(clear->IsSupported());
    ASSERT_EQ(1u, clear->GetRuntimeShader()->subShaders.size());
    EXPECT_EQ(8, clear->GetRuntimeShader()->subShaders[0]->GetPassCount());
    // A second request gives the same object again.
    EXPECT_EQ(clear, Shader::GetClearShader());
}

// With no error shader to fall back on, a failed shader has a null runtime. The queries and the
// end-of-frame processing below all have to cope with that and give a neutral answer.
TEST_F(ShaderLifeTest, WithoutAnErrorShaderQueriesAnswerNeutrally)
{
    ASSERT_EQ(nullptr, GetDefaultShaderRuntime());
    ConsoleCapture console;
    Shader& shader = MakeShader("Shader { oops");
    EXPECT_EQ(nullptr, shader.GetRuntimeShader());
    EXPECT_FALSE(shader.IsSupported());
    EXPECT_EQ(0, shader.GetActiveSubShaderIndex());
    // Starts at 7 so that the 0 checked below proves that the call writes the index even when it
    // returns no pass.
    int passIndex = 7;
    EXPECT_EQ(nullptr, shader.GetShadowCasterPassToUse(0, passIndex));
    EXPECT_EQ(0, passIndex);
    EXPECT_EQ(-1, shader.FindSubShaderWithTag(Tintforge::kShaderTagQueue, 0));
    EXPECT_FALSE(shader.IsBatchingDisabled(0.5f));
    // Queued in both lists on purpose: processing has to get through each of them with no runtime
    // to inspect and none to switch to.
    QueueShaderForErrorShader(&shader);
    QueueShaderForSupportRecheck(&shader);
    ProcessPendingShaderChanges();
    EXPECT_EQ(nullptr, shader.GetRuntimeShader());
}

// Queueing does not filter duplicates, so the list holds two entries for one shader. Processing
// has to accept the second entry, when the shader is already on the default runtime, and leave the
// list empty.
TEST_F(ShaderLifeTest, ShaderQueuedTwiceForTheErrorShaderSwitchesOnce)
{
    MakeDefaultRuntime();
    Shader& shader = MakeShader(TextShaderSource("Twice"));
    ASSERT_TRUE(shader.IsSupported());
    // Makes this shader the one whose pass was set last. The second value only has to be a
    // non-null address, so that the check below can see it cleared by the switch.
    GetLastSetPassRecord() = LastSetPassRecord{shader.GetInstanceID(), &shader};
    QueueShaderForErrorShader(&shader);
    QueueShaderForErrorShader(&shader);
    EXPECT_EQ(2u, GetShaderErrorList().size());
    ProcessPendingShaderChanges();
    EXPECT_EQ(GetDefaultShaderRuntime(), shader.GetRuntimeShader());
    // The record refers to the runtime that was just replaced, so its channel assignments must not
    // outlive the switch.
    EXPECT_EQ(nullptr, GetLastSetPassRecord().channelAssignments);
    EXPECT_TRUE(GetShaderErrorList().empty());
    EXPECT_FALSE(shader.NeedsParsing());
}

// A recheck can find that nothing usable is left. The shader then needs the error runtime, and a
// single processing call has to carry it all the way there.
TEST_F(ShaderLifeTest, RecheckThatLeavesNoSubShaderMovesTheShaderToTheErrorList)
{
    MakeDefaultRuntime();
    Shader& shader = MakeShader(TextShaderSource("Recheck"));
    ASSERT_TRUE(shader.IsSupported());
    // The device lost the programs: the only pass cannot be used any more.
    Tintforge::Pass& pass = *shader.GetRuntimeShader()->subShaders[0]->GetPass(0);
    // Slot 1 is the vertex program; without it the shader's only pass, and with it the only
    // sub-shader, becomes unusable.
    pass.state.SetProgram(1, nullptr);
    QueueShaderForSupportRecheck(&shader);
    ConsoleCapture console;
    ProcessPendingShaderChanges();
    EXPECT_EQ(GetDefaultShaderRuntime(), shader.GetRuntimeShader());
    EXPECT_TRUE(GetShaderRecheckList().empty());
    // Both lists are empty after one call, so an entry that the recheck adds to the error list is
    // handled in that same call rather than a frame later.
    EXPECT_TRUE(GetShaderErrorList().empty());
}

// The only shadow caster sits in the second sub-shader, as its second pass, so a search limited to
// the first sub-shader would find nothing.
TEST_F(ShaderLifeTest, ShadowCasterPassOfAnySubShaderIsFoundIgnoringCase)
{
    const std::string text =
        "Shader \"Shadows\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } "
        "Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } } "
        "SubShader { Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram "
        "{ \"f\" } } } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Program \"vp\" { "
        "SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } } }";
    Shader& shader = MakeShader(text);
    ASSERT_TRUE(shader.IsSupported());
    ASSERT_EQ(2u, shader.GetRuntimeShader()->subShaders.size());
    int index = -1;
    Tintforge::Pass* pass = FindShaderWideShadowCasterPass(shader.GetRuntimeShader(), index);
    ASSERT_NE(nullptr, pass);
    EXPECT_EQ(1, index);
    // Comparing the pointer settles which pass was meant: the index alone does not say which
    // sub-shader it belongs to.
    EXPECT_EQ(shader.GetRuntimeShader()->subShaders[1]->GetPass(1), pass);
    int used = -1;
    Tintforge::SubShader& first = *shader.GetRuntimeShader()->subShaders[0];
    // Tells the first sub-shader that it has no shadow caster of its own, which makes the query
    // turn to the shader-wide search.
    first.shadowCasterPass = -1;
    EXPECT_EQ(pass, shader.GetShadowCasterPassToUse(0, used));
    EXPECT_EQ(1, used);
    // A sub-shader that casts no shadows gets no pass, even though the shader-wide search would
    // still find one, and the index goes back to 0.
    first.castsShadows = false;
    EXPECT_EQ(nullptr, shader.GetShadowCasterPassToUse(0, used));
    EXPECT_EQ(0, used);
}

TEST_F(ShaderLifeTest, SubShaderTagsAndBatchingModes)
{
    Shader& shader = MakeShader(TextShaderSource("Tagged", "", ""));
    ASSERT_TRUE(shader.IsSupported());
    // Without the tag there is no match, and -1 cannot be mistaken for sub-shader 0.
    EXPECT_EQ(-1, shader.FindSubShaderWithTag(GetShaderTagID("RenderType"), GetShaderTagID("Opaque")));
    Shader& tagged =
        MakeShader("Shader \"T\" { SubShader { Tags { \"RenderType\" = \"Opaque\" \"DisableBatching\" = "
                   "\"LodFading\" } Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { "
                   "SubProgram { \"f\" } } } } }");
    ASSERT_TRUE(tagged.IsSupported());
    EXPECT_EQ(0, tagged.FindSubShaderWithTag(GetShaderTagID("RenderType"), GetShaderTagID("Opaque")));
    // With LodFading the answer depends on the fade value passed in: at 0 batching stays allowed,
    // at 0.5 it is disabled.
    EXPECT_FALSE(tagged.IsBatchingDisabled(0.0f));
    EXPECT_TRUE(tagged.IsBatchingDisabled(0.5f));
}

// The dependency and the fallback name the same shader in two ways, by its full name and by the
// old short name "Diffuse". Both lead to one object, so one entry is recorded.
TEST_F(ShaderLifeTest, NotBakedFallbackIsRecordedOnceAmongTheDependencies)
{
    Shader& fallback = MakeShader(TextShaderSource("Legacy Shaders/Diffuse"));
    // Registered before the user shader is made, because names are resolved while its text is
    // parsed.
    m_Mapper->AddShader(fallback, "Legacy Shaders/Diffuse");
    Shader& user = MakeShader(TextShaderSource(
        "User", "", "Dependency \"Base\" = \"Legacy Shaders/Diffuse\" Fallback \"Diffuse\""));
    ASSERT_TRUE(user.IsSupported());
    ASSERT_EQ(1u, user.GetDependencies().size());
    EXPECT_EQ(fallback.GetInstanceID(), user.GetDependencies()[0].GetInstanceID());
    // One sub-shader of its own plus one taken over from the fallback.
    EXPECT_EQ(2u, user.GetRuntimeShader()->subShaders.size());
}

TEST_P(ShaderFileTest, BlobEntriesBuildTheVariantsAndMissingOnesAreLogged)
{
    ShaderFixture good = BlobShader(1, "Blobbed", 1);
    ShaderFixture missing = BlobShader(2, "Missing", 1);
    // The text still refers to two entries but only the first is stored, so the lookup of the
    // other fails and is logged under the shader's name.
    missing.entries.resize(1);
    WriteFile("shaders.assets", WriteShaderFile({good, missing}, BigEndian()));
    LogCapture capture;
    capture.Expect("Failed to find expected binary shader data in 'Missing'.");
    ConsoleCapture console;
    ASSERT_EQ(0, GetPersistentManager().LoadFileCompletely(PathOf("shaders.assets").c_str()));
    Shader* loaded = LoadedShader("shaders.assets", 1);
    ASSERT_NE(nullptr, loaded);
    EXPECT_STREQ("Blobbed", loaded->GetName());
    EXPECT_TRUE(loaded->IsSupported());
    // The compiled data is released once the programs have been built from it.
    EXPECT_TRUE(loaded->GetSubProgramBlob().empty());
    const Tintforge::Pass& pass = *loaded->GetRuntimeShader()->subShaders[0]->GetPass(0);
    for (int slot : {1, 2})
    {
        ASSERT_NE(nullptr, pass.state.programs[slot]);
        ASSERT_EQ(1u, pass.state.programs[slot]->GetSubPrograms().size());
        // The blob's program type (GLSL ES 3), which a text record does not carry.
        EXPECT_EQ(4, pass.state.programs[slot]->GetSubPrograms()[0]->GetProgramType());
    }
    // A missing entry does not stop the object itself from loading.
    ASSERT_NE(nullptr, LoadedShader("shaders.assets", 2));
}

TEST_P(ShaderFileTest, ZeroDecompressedSizeLeavesNoBlobEntry)
{
    ShaderFixture shader = BlobShader(1, "Zero", 1);
    // The size alone decides here: the fixture still carries two entries, but a size of 0 means
    // that there is no blob. The script is replaced by plain text programs, so that nothing in it
    // asks for an entry.
    shader.decompressedSize = 0;
    shader.script = TextShaderSource("Zero");
    WriteFile("zero.assets", WriteShaderFile({shader}, BigEndian()));
    ASSERT_EQ(0, GetPersistentManager().LoadFileCompletely(PathOf("zero.assets").c_str()));
    Shader* loaded = LoadedShader("zero.assets", 1);
    ASSERT_NE(nullptr, loaded);
    // Deliberately non-null and never dereferenced. Together with the size of 1 it shows that a
    // failed lookup resets both outputs.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
    size_t size = 1;
    // Covers a negative index, the two indices the fixture would have had, and one past them.
    for (int32_t i : {-1, 0, 1, 2})
    {
        EXPECT_FALSE(loaded->GetSubProgramBlobEntry(i, &data, &size));
        EXPECT_EQ(nullptr, data);
        EXPECT_EQ(0u, size);
    }
}

// Round trip through the real writer: the shader comes back marked as baked, with an empty blob,
// and finds its fallback through the stored dependency list.
TEST_P(ShaderFileTest, WrittenShaderReadsBackBakedWithoutPrograms)
{
    Shader& fallback = MakeShader(TextShaderSource("Legacy Shaders/Diffuse"));
    m_Mapper->AddShader(fallback, "Legacy Shaders/Diffuse");
    Shader& user = MakeShader(TextShaderSource("User", "", "Fallback \"Legacy Shaders/Diffuse\""));
    ASSERT_EQ(1u, user.GetDependencies().size());
    user.GetDependencies().clear();
    user.GetDependencies().push_back(PPtr<Shader>(&fallback));
    LiveObjectFileWriter writer(15, BigEndian());
    writer.Add(user, 1);
    // Goes into the same file, so that the user's reference to it can be resolved on loading.
    writer.Add(fallback, 2);
    WriteFile("written.assets", writer.Write());
    ASSERT_EQ(0, GetPersistentManager().LoadFileCompletely(PathOf("written.assets").c_str()));
    Shader* loaded = LoadedShader("written.assets", 1);
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(loaded->IsBaked());
    EXPECT_TRUE(loaded->GetSubProgramBlob().empty());
    ASSERT_EQ(1u, loaded->GetDependencies().size());
    Shader* dependency = loaded->GetDependencies()[0];
    ASSERT_NE(nullptr, dependency);
    // The dependency has to be the copy read from the file, not the live fallback object that was
    // written.
    EXPECT_EQ(dependency, LoadedShader("written.assets", 2));
    EXPECT_TRUE(loaded->IsSupported());
    EXPECT_EQ(2u, loaded->GetRuntimeShader()->subShaders.size());
}

// No shader is registered with the script mapper here, so the fallback can only come from the
// dependency list. The script asks for "Diffuse" while the dependency is called "Legacy
// Shaders/Diffuse", so the old name has to be matched to the new one.
TEST_P(ShaderFileTest, BakedOldFallbackNameFindsTheRenamedDependency)
{
    ShaderFixture user;
    user.pathID = 1;
    user.name = "User";
    user.script = TextShaderSource("User", "", "Fallback \"Diffuse\"");
    user.baked = true;
    // The same reference twice: file 0 is the file itself, and 2 is the fallback's path ID.
    user.dependencies = {{0, 2}, {0, 2}};
    ShaderFixture fallback;
    fallback.pathID = 2;
    fallback.name = "Legacy Shaders/Diffuse";
    fallback.script = TextShaderSource("Legacy Shaders/Diffuse");
    fallback.baked = true;
    Shader* loaded = WriteAndLoad("baked.assets", {user, fallback});
    ASSERT_NE(nullptr, loaded);
    ASSERT_TRUE(loaded->IsSupported());
    EXPECT_EQ(2u, loaded->GetRuntimeShader()->subShaders.size());
    // Baked: the list stays as written.
    EXPECT_EQ(2u, loaded->GetDependencies().size());
}

// Damages either the stored bytes or the stated size, one at a time. The blob has to be rejected
// with a logged error, while the shader, whose programs are plain text, stays usable.
TEST_P(ShaderFileTest, BadBlobsAreDroppedWithAnErrorAndNoReadPastThem)
{
    const std::vector<uint8_t> entry = WriteGlslEs3ProgramBlob("void main() {}\n");
    std::vector<uint8_t> good = BuildSubProgramBlob({entry, entry});
    std::vector<uint8_t> truncated = CompressLz4Block(good);
    truncated.resize(truncated.size() / 2);
    // Read as an LZ4 block, the first byte announces 15 literals and more to follow, and the next
    // adds 240. That makes 255 literals with only 62 bytes left.
    std::vector<uint8_t> garbage(64, 0xF0);
    struct Case
    {
        // An empty optional means that the correct value is used, so each case differs from a good
        // file in one respect.
        const char* what;
        std::optional<std::vector<uint8_t>> stored;
        std::optional<uint32_t> statedSize;
    };
    const Case cases[] = {
        {"truncated", truncated, std::nullopt},
        {"garbage", garbage, std::nullopt},
        {"stated too large", std::nullopt, static_cast<uint32_t>(good.size() + 100)},
        {"stated too small", std::nullopt, static_cast<uint32_t>(good.size() - 1)},
        {"4 GiB", std::nullopt, 0xFFFFFFFFu},
    };
    int64_t pathID = 1;
    for (const Case& c : cases)
    {
        ShaderFixture shader;
        shader.pathID = pathID;
        shader.name = c.what;
        shader.script = TextShaderSource(c.what);
        shader.rawBlob = good;
        shader.storedBytes = c.stored;
        // Stays at the true size when only the stored bytes are damaged.
        shader.decompressedSize = c.statedSize ? *c.statedSize : static_cast<uint32_t>(good.size());
        const std::string file = "bad" + std::to_string(pathID) + ".assets";
        // Created afresh for each case and before the load, since the message carries the name of
        // that case.
        LogCapture capture;
        capture.Expect(
            (std::string("Shader '") + c.what + "': compiled program data does not decode").c_str());
        Shader* loaded = WriteAndLoad(file.c_str(), {shader});
        ASSERT_NE(nullptr, loaded) << c.what;
        EXPECT_TRUE(loaded->IsSupported()) << c.what;
        ++pathID;
    }
}

// These blobs decompress well, but their tables lead outside the data. Each lookup must fail like
// one for a missing entry, without reading beyond the blob.
TEST_P(ShaderFileTest, BlobTablesPointingOutsideTheBlobGiveNoEntry)
{
    const std::vector<uint8_t> entry = WriteGlslEs3ProgramBlob("void main() {}\n");
    // Patches one table word, in the host's byte order for both parameter values. memcpy is used
    // because a position in a byte vector need not be aligned for a 32-bit write. The four bytes
    // must lie inside the blob.
    auto word = [](std::vector<uint8_t>& blob, size_t at, uint32_t value)
    { std::memcpy(&blob[at], &value, 4); };
    std::vector<uint8_t> offsetPast = BuildSubProgramBlob({entry});
    // Word 0 is the entry count, the word at byte 4 the entry's offset and the one at byte 8 its
    // size. This offset lies one byte beyond the end.
    word(offsetPast, 4, static_cast<uint32_t>(offsetPast.size() + 1));
    std::vector<uint8_t> sizePast = BuildSubProgramBlob({entry});
    // The size of the whole blob is too much for an entry that starts behind the table.
    word(sizePast, 8, static_cast<uint32_t>(sizePast.size()));
    std::vector<uint8_t> hugeCount = BuildSubProgramBlob({entry});
    // With this count even index 1000000 looks valid, so the position of its table record has to
    // be checked against the blob's real size as well.
    word(hugeCount, 0, 0xFFFFFFFFu);
    std::vector<uint8_t> wrapping = BuildSubProgramBlob({entry});
    // Added in 32 bits, 0xFFFFFFF0 + 0x20 wraps to 0x10, which would pass a simple check of the
    // end against the blob size.
    word(wrapping, 4, 0xFFFFFFF0u);
    word(wrapping, 8, 0x20u);
    struct Case
    {
        std::vector<uint8_t> blob;
        int index;
    };
    // The last blob has five bytes: a count of 1 and a single byte of a table that should follow.
    const Case cases[] = {
        {offsetPast, 0}, {sizePast, 0}, {hugeCount, 1000000}, {wrapping, 0}, {{1, 0, 0, 0, 9}, 0}};
    int64_t pathID = 1;
    for (const Case& c : cases)
    {
        ShaderFixture shader;
        shader.pathID = pathID;
        shader.name = "Tables";
        shader.script =
            "Shader \"Tables\" { SubShader { Pass { Program \"vp\" { SubProgram { GpuProgramIndex " +
            std::to_string(c.index) + " \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } } }";
        shader.rawBlob = c.blob;
        const std::string file = "tables" + std::to_string(pathID) + ".assets";
        LogCapture capture;
        capture.Expect("Failed to find expected binary shader data in 'Tables'.");
        Shader* loaded = WriteAndLoad(file.c_str(), {shader});
        // The failed lookup costs the program its compiled data, not the shader object.
        ASSERT_NE(nullptr, loaded) << pathID;
        ++pathID;
    }
}

TEST_P(ShaderFileTest, CGProgramReadsLikeATextAsset)
{
    CGProgram* program = static_cast<CGProgram*>(
        AllocateInstanceID(ProduceObjectOfClass<CGProgram>(kMemBaseObject, kCreationModeRegister)));
    program->SetName("Program");
    program->SetScriptText(EngineString("// program text"));
    LiveObjectFileWriter writer(15, BigEndian());
    writer.Add(*program, 1);
    WriteFile("cg.assets", writer.Write());
    // The original goes before the file is loaded, so the object found below can only be the one
    // read back.
    DestroyAndFreeObject(program);
    ASSERT_EQ(0, GetPersistentManager().LoadFileCompletely(PathOf("cg.assets").c_str()));
    const int32_t instanceID =
        GetPersistentManager().InstanceIDFromPathAndLocalID(PathOf("cg.assets").c_str(), 1);
    // LoadedShader casts to Shader and would give null for this class, so the lookup is written
    // out here.
    auto* loaded = dynamic_cast<CGProgram*>(GetInstanceIDMap()->Find(instanceID));
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(CGProgram::kClassID, loaded->GetClassID());
    EXPECT_STREQ("// program text", loaded->GetScript().c_str());
    EXPECT_STREQ("Program", loaded->GetName());
}

// The generator runs the whole suite once per byte order and names the runs Little and Big, so a
// failure shows which file layout was in use.
INSTANTIATE_TEST_SUITE_P(ByteOrders, ShaderFileTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Big" : "Little"; });
