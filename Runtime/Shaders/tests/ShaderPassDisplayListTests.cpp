// A pass applied while the device client records a display list: the values
// of the global sheet and the builtin block become patches that each call of
// the list refreshes, while the material's values stay as recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/Threaded/ThreadedDisplayList.h"
#include "Runtime/Gfx/tests/ThreadedDeviceTestSupport.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "Runtime/Shaders/tests/ShaderRuntimeTestDevice.h"

using namespace Tintforge;

namespace
{
// Registers the name if it is new, so a test can use the id before any shader mentions the name.
int32_t ID(const char* name)
{
    return FastPropertyName::LookupOrRegister(name);
}

// Four floats without padding, so the comparison can be done on the raw bytes. It is exact: there
// is no tolerance, and 0 and -0 count as different.
struct Vector
{
    float x, y, z, w;
    bool operator==(const Vector& other) const { return std::memcmp(this, &other, sizeof(Vector)) == 0; }
};

// Keeps the vector values of the fragment stage's last value buffer, by name.
class ValueProgramDevice : public ProgramTestDevice
{
public:
    // Decodes the packed value buffer of stage 2, the fragment stage: a 4-byte position, then 16
    // bytes of vector, repeated until a negative position. The fixed 16 bytes hold because the
    // fixture adds only four-component vectors to that stage.
    void SetShadersThreadable(const GpuProgram* programs[kShaderStageCount],
                              const GpuProgramParamTable* params[kShaderStageCount],
                              const uint8_t* values[kShaderStageCount]) override
    {
        ProgramTestDevice::SetShadersThreadable(programs, params, values);
        // Without parameters or values the map keeps what the previous call left.
        if (params[2] == nullptr || values[2] == nullptr)
            return;
        // Starts empty so that a name missing from this buffer cannot be answered with an older
        // value.
        fragment.clear();
        const uint8_t* at = values[2];
        for (;;)
        {
            int32_t position;
            // The buffer is a plain byte stream, so values are copied out instead of read through
            // a cast pointer, which would need alignment.
            std::memcpy(&position, at, 4);
            at += 4;
            if (position < 0)
                break;
            Vector value;
            std::memcpy(&value, at, sizeof(value));
            at += sizeof(value);
            // The position is an index into the table's value parameters, which supply the name id
            // used as the key.
            fragment[params[2]->GetValueParams()[static_cast<size_t>(position)].nameID] = value;
        }
    }

    std::map<int32_t, Vector> fragment;
};

// Runs the client over a recording device, threaded when the parameter is true and direct
// otherwise. The pass has a vertex and a fragment program, and only the fragment one has
// parameters.
class PassDisplayListTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        device = ORVEX_NEW(ValueProgramDevice, kMemGfxDevice)();
        client.reset(new GfxDeviceClient(GetParam() ? static_cast<uint32_t>(kGfxCreateThreaded) : 0u));
        ASSERT_TRUE(client->Start(kGfxRendererOpenGLES3x, device));
        // Remembers the current device, or null if there is none, so that TearDown can put it
        // back.
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(client.get());

        pass = new Pass(kPassNormal);
        for (int stage : {1, 2})
        {
            Program* program = new Program(1, stage);
            program->AddSubProgram(MakeVariant(stage == 1 ? "vertex" : "fragment", {}, &pass->propertyIDs));
            pass->state.InstallProgram(stage, program);
            // The pass state goes on using the program, so this gives up only the reference held
            // here.
            program->Release();
        }
        SubProgram& fragment = *pass->state.programs[2]->GetSubPrograms().front();
        fragment.EnsureGpuProgram();
        GpuProgramParamTable& table = fragment.GetParams();
        // Three names for three sources: the tests put Tint in the global sheet and Base in the
        // material, and leave Late unset at first. The table is complete only after MakeReady.
        table.AddVectorParam(0, 0, 4, "_PassListTint", -1, nullptr);
        table.AddVectorParam(1, 0, 4, "_PassListBase", -1, nullptr);
        table.AddVectorParam(2, 0, 4, "_PassListLate", -1, nullptr);
        table.MakeReady();
    }
    // The pass goes while the client is still the current device. The previous device is then
    // restored before the client is destroyed, so the global never refers to a dead client.
    void TearDown() override
    {
        pass->Release();
        SetGfxDevice(m_Previous);
        client.reset();
    }

    // Waits for the queued commands first; in threaded mode the map is filled by another thread.
    // The result of -1s means the name was not in the last buffer, which differs from the zeros
    // sent for a property without a value.
    Vector Played(const char* name)
    {
        client->FinishRendering();
        auto found = device->fragment.find(ID(name));
        return found != device->fragment.end() ? found->second : Vector{-1, -1, -1, -1};
    }

    Watchdog watchdog;
    ValueProgramDevice* device = nullptr;
    std::unique_ptr<GfxDeviceClient> client;
    Pass* pass = nullptr;

private:
    GfxDevice* m_Previous = nullptr;
};

TEST_P(PassDisplayListTest, RecordedPassPlaysTheGlobalValuesOfEachCall)
{
    ShaderPassContext context;
    ShaderPropertySheet material(kMemShader);
    context.properties.SetVector(ID("_PassListTint"), 1, 2, 3, 4);
    material.SetVector(ID("_PassListBase"), 5, 6, 7, 8);

    ASSERT_TRUE(client->BeginRecording());
    pass->ApplyPass(0, &material, context, nullptr, 0);
    ThreadedDisplayList* list = nullptr;
    // Ending the recording against the global sheet already delivers the values checked below,
    // before any Call.
    ASSERT_TRUE(client->EndRecording(&list, &context.properties));
    ASSERT_NE(nullptr, list);
    // The global value and the one found nowhere are patched; the material's is not.
    std::map<int32_t, int32_t> sources;
    for (const GpuProgramParamPatch& patch : list->GetPatches().vectors)
        sources[patch.nameID] = patch.sourceOffset;
    // Each patch holds the offset of its value in the global sheet at recording time. Late has no
    // value yet and gets -1.
    EXPECT_EQ((std::map<int32_t, int32_t>{{ID("_PassListTint"), context.properties.FindOffset(
                                                                    kShaderPropVector, ID("_PassListTint"))},
                                          {ID("_PassListLate"), -1}}),
              sources);
    EXPECT_EQ((Vector{1, 2, 3, 4}), Played("_PassListTint"));
    EXPECT_EQ((Vector{5, 6, 7, 8}), Played("_PassListBase"));
    EXPECT_EQ((Vector{0, 0, 0, 0}), Played("_PassListLate"));

    context.properties.SetVector(ID("_PassListTint"), 9, 10, 11, 12);
    // Zeroing the material must not show: its 5, 6, 7, 8 were written into the list when it was
    // recorded.
    material.SetVector(ID("_PassListBase"), 0, 0, 0, 0);
    list->Call(&context.properties);
    EXPECT_EQ((Vector{9, 10, 11, 12}), Played("_PassListTint"));
    EXPECT_EQ((Vector{5, 6, 7, 8}), Played("_PassListBase"));
    EXPECT_EQ((Vector{0, 0, 0, 0}), Played("_PassListLate"));

    // A value missing at recording time is looked up by name at every call.
    context.properties.SetVector(ID("_PassListLate"), 13, 14, 15, 16);
    list->Call(&context.properties);
    EXPECT_EQ((Vector{13, 14, 15, 16}), Played("_PassListLate"));
    EXPECT_EQ((Vector{9, 10, 11, 12}), Played("_PassListTint"));
    ThreadSharedObject::ReleaseWithoutLabel(list);
}

// The same pass without a recording: the global value reaches the device directly, and the queue's
// patch list must stay empty.
TEST_P(PassDisplayListTest, PassAppliedOutsideARecordingNotesNoPatches)
{
    ShaderPassContext context;
    context.properties.SetVector(ID("_PassListTint"), 1, 2, 3, 4);
    pass->ApplyPass(0, nullptr, context, nullptr, 0);
    EXPECT_EQ((Vector{1, 2, 3, 4}), Played("_PassListTint"));
    EXPECT_TRUE(client->GetCurrentQueue().patches.vectors.empty());
}

// Every test of the fixture runs once per mode, and the names appear in the test output.
INSTANTIATE_TEST_SUITE_P(Modes, PassDisplayListTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Threaded" : "Direct"; });
} // namespace
