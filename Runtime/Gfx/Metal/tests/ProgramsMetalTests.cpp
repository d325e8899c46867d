// Metal programs, the constant-buffer ring and value conversion.
#include <cstring>

#include "Runtime/Gfx/Metal/tests/MetalTestSupport.h"

using ProgramsMetalTest = MetalDeviceTest;

// Covers the way from shader source to a bound program, and from float values to the bytes a
// shader reads. CreateGpuProgramMetal compiles a source and reports failure through the program's
// state and the console, not through a null result. BindPrograms lays out the constants of both
// stages in a block of the ring, and Draw uses that block up. Values arrive as a packed stream of
// records that the parameter tables interpret and that StoreConstantMetal and FloatToHalfMetal
// convert. The ring has four slots, shared between frames, so its tests depend on the order of
// frames and on their completion.
TEST_F(ProgramsMetalTest, TheProgramTypeChoosesTheStage)
{
    // The length leaves out the terminating zero of the string, as the size passed is that of the
    // source text. Type 23 selects the vertex stage, and type 5 below selects the fragment stage.
    GpuProgram* vertex = CreateGpuProgramMetal(23, reinterpret_cast<const uint8_t*>(kVertexSourceMetal),
                                               sizeof(kVertexSourceMetal) - 1);
    GpuProgram* fragment = CreateGpuProgramMetal(5, reinterpret_cast<const uint8_t*>(kFragmentSourceMetal),
                                                 sizeof(kFragmentSourceMetal) - 1);
    EXPECT_EQ(static_cast<GpuProgramMetal*>(vertex)->stage(), kMetalStageVertex);
    EXPECT_EQ(static_cast<GpuProgramMetal*>(fragment)->stage(), kMetalStageFragment);
    EXPECT_EQ(vertex->m_Kind, 2);
    EXPECT_TRUE(fragment->IsSupported());
    EXPECT_EQ(static_cast<GpuProgramMetal*>(fragment)->function()->name(), "xlatMtlMain");
    // The debug name sets the label and leaves the function name alone: the entry point is still
    // looked up as "xlatMtlMain".
    m_Device->SetGpuProgramDebugName(fragment, "Unlit/Color");
    EXPECT_EQ(static_cast<GpuProgramMetal*>(fragment)->label(), "Unlit/Color");
    m_Device->DestroyGpuProgram(vertex);
    m_Device->DestroyGpuProgram(fragment);
}

TEST_F(ProgramsMetalTest, ASourceWithoutTheEntryPointGivesAnUnsupportedProgram)
{
    // This source compiles, but its function has another name, so the failure comes from the
    // entry-point lookup after compilation.
    static const char kSource[] = "fragment half4 main0() { return half4(1); }\n";
    ConsoleCapture console;
    GpuProgram* program =
        CreateGpuProgramMetal(24, reinterpret_cast<const uint8_t*>(kSource), sizeof(kSource) - 1);
    // The program object exists even though it cannot be used. Callers have to ask IsSupported
    // instead of testing for null, and they still have to destroy it.
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(console.text(), "Metal: Failed to get shader entry point 'xlatMtlMain'\n");
    m_Device->DestroyGpuProgram(program);
}

TEST_F(ProgramsMetalTest, ACompilationErrorPrintsTheErrorAndTheSource)
{
    // The closing brace is left out to make compilation fail. The console then holds the
    // compiler's error, an empty line and the source, without the entry-point message, since there
    // is no library to search.
    static const char kSource[] = "fragment half4 xlatMtlMain() { return half4(1);\n";
    ConsoleCapture console;
    GpuProgram* program =
        CreateGpuProgramMetal(24, reinterpret_cast<const uint8_t*>(kSource), sizeof(kSource) - 1);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(console.text(),
              std::string("Compilation failed\nprogram_source: error: unbalanced braces\n\n") + kSource);
    m_Device->DestroyGpuProgram(program);
}

TEST_F(ProgramsMetalTest, StageRegionsAre256ByteAligned)
{
    StartFrame();
    // The vertex stage needs 100 bytes and the fragment stage 300. Rounded up to multiples of 256
    // they take 256 and 512, so the fragment region starts at 256 and the block is 768 bytes long.
    // The stream must show the same offsets.
    DrawSetupMetal draw(*m_Device, 100, 300);
    draw.BindPrograms();
    const ConstantBufferRingMetal& ring = m_Device->constantRing();
    EXPECT_EQ(ring.stageOffset(kMetalStageVertex), 0u);
    EXPECT_EQ(ring.stageOffset(kMetalStageFragment), 256u);
    EXPECT_EQ(ring.blockSize(), 768u);
    draw.Draw();
    const std::string stream = EndFrame();
    const std::vector<std::string> vertexConstants =
        LinesStartingWith(stream, "setVertexBuffer ConstBuffer_");
    const std::vector<std::string> fragmentConstants =
        LinesStartingWith(stream, "setFragmentBuffer ConstBuffer_");
    ASSERT_EQ(vertexConstants.size(), 1u);
    ASSERT_EQ(fragmentConstants.size(), 1u);
    EXPECT_NE(vertexConstants[0].find("offset 0 index 0"), std::string::npos) << stream;
    EXPECT_NE(fragmentConstants[0].find("offset 256 index 0"), std::string::npos) << stream;
}

TEST_F(ProgramsMetalTest, AFullSlotMovesTheRingToTheNextSlotAndDrawingContinues)
{
    StartFrame();
    DrawSetupMetal draw(*m_Device, 100, 300);
    const int firstSlot = m_Device->constantRing().slotIndex();
    int draws = 0;
    // The bound of 1000 draws keeps the test from running forever if the slot never changes.
    while (m_Device->constantRing().slotIndex() == firstSlot && draws < 1000)
    {
        draw.BindPrograms();
        draw.Draw();
        ++draws;
    }
    // Each draw takes a block of 768 bytes and its copy: 341 fit in 512 KiB.
    EXPECT_EQ(draws, 342);
    EXPECT_EQ(m_Device->constantRing().slotIndex(), (firstSlot + 1) % 4);
    draw.BindPrograms();
    draw.Draw();
    const std::string stream = EndFrame();
    // The draw that crossed into the next slot and the one after it are both in the stream: 342 +
    // 1 = 343 draws, none lost at the change of slot.
    EXPECT_EQ(LinesStartingWith(stream, "drawIndexedPrimitives").size(), size_t(draws + 1));
}

TEST_F(ProgramsMetalTest, ASlotStillInUseGetsAFreshBufferAndACompletedOneIsReused)
{
    // Committed command buffers now stay incomplete until the test completes them, which lets it
    // decide when the GPU has finished with a slot.
    m_Metal.setManualCompletion(true);
    const ConstantBufferRingMetal& ring = m_Device->constantRing();
    std::vector<mtl::Buffer*> firstUse(4, nullptr);
    for (int frame = 0; frame < 4; ++frame)
    {
        StartFrame();
        // The buffers are filed by slot index because the first frame need not start at slot 0.
        // The raw pointers do not keep a buffer alive and serve just for comparison.
        firstUse[size_t(ring.slotIndex())] = ring.currentBuffer().get();
        EndFrame();
    }
    // The fifth frame comes back to the slot of the first frame, which the
    // GPU has not completed.
    StartFrame();
    const int slot = ring.slotIndex();
    EXPECT_NE(ring.currentBuffer().get(), firstUse[size_t(slot)]);
    EndFrame();
    // Completion moves the last completed frame up to the current one, so none of the slots is in
    // use any more.
    m_Metal.CompleteCommittedBuffers();
    EXPECT_EQ(GfxDeviceMetal::lastCompletedFrame(), m_Device->frameNumber());
    StartFrame();
    // The sixth frame reaches the slot of the second frame. Its buffer was never replaced, and the
    // GPU is done with it, so the same buffer comes back.
    const int next = ring.slotIndex();
    EXPECT_EQ(ring.currentBuffer().get(), firstUse[size_t(next)]);
    EndFrame();
    m_Metal.CompleteCommittedBuffers();
}

TEST_F(ProgramsMetalTest, HalfConversionTruncatesTheMantissa)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    // Two of these worked out: -2 has the sign bit 0x8000 and the biased exponent 1 + 15 = 16,
    // shifted left by 10 to 0x4000, together 0xC000. Half denormals count in steps of 2^-24, so
    // 2^-20 is 16 steps, or 0x0010.
    const Case cases[] = {
        {1.0f, 0x3C00},
        {0.0f, 0x0000},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        // 2^-20 is a half denormal; 2^-30 is too small for a half.
        {9.5367431640625e-07f, 0x0010},
        {9.313225746154785e-10f, 0x0000},
        // Above the largest half: infinity.
        {1.0e6f, 0x7C00},
        {-0.0f, 0x8000},
        // 1 + 2^-11 is not representable and truncates to 1.
        {1.00048828125f, 0x3C00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalfMetal(c.value), c.half) << c.value;
}

TEST_F(ProgramsMetalTest, ValuesAreStoredInTheirParameterTypes)
{
    uint8_t bytes[64];
    const float values[4] = {1.0f, 0.0f, 70000.0f, -3.5f};
    struct Case
    {
        int baseType;
        int count;
        std::vector<uint8_t> expected;
    };
    // Type 3 stores halves, low byte first: 1.0 is 0x3C00, so 00 3C. Type 2 stores one byte per
    // value, 1 for anything but zero, including -3.5. Type 4 stores 16 bits and keeps the low part
    // of 70000: 70000 - 65536 = 4464 = 0x1170. Type 1 stores a 32-bit integer.
    const Case cases[] = {
        {3, 2, {0x00, 0x3C, 0x00, 0x00}},
        {2, 4, {1, 0, 1, 1}},
        {4, 3, {1, 0, 0, 0, 0x70, 0x11}},
        {1, 1, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // The filler occurs in none of the expected lists, so a byte that is left unwritten cannot
        // pass by accident.
        std::memset(bytes, 0xEE, sizeof(bytes));
        StoreConstantMetal(bytes, c.baseType, values, c.count);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + c.expected.size()), c.expected) << c.baseType;
    }
}

TEST_F(ProgramsMetalTest, AppliedValuesLandInTheStageRegion)
{
    StartFrame();
    DrawSetupMetal draw(*m_Device, 64, 64);
    // Adds a parameter of four halves at byte 16 of the fragment constants. The table must be made
    // ready again after the change, before values are applied with it.
    draw.fragmentTable.AddVectorParam(16, 3, 4, "_TintHalf", 0, nullptr);
    draw.fragmentTable.MakeReady();
    // Own parameters: none; the constant buffer: entry 0 with four values.
    struct
    {
        // The members are all four bytes wide, so the struct has no padding and its memory is the
        // packed value stream itself. Each -1 closes a list; the order of the fields is the order
        // in which the apply reads them.
        int32_t ownEnd = -1;
        int32_t index = 0;
        float values[4] = {1.0f, -2.0f, 0.5f, 65504.0f};
        int32_t bufferEnd = -1;
        int32_t textureCount = 0;
        int32_t buffersEnd = -1;
    } fragmentValues;
    static const int32_t kEmptyValues[] = {-1, -1, 0, -1};
    // The three arrays run in parallel and are indexed by shader stage. The first entry is empty,
    // followed by the vertex and the fragment stage.
    const GpuProgram* programs[kShaderStageCount] = {nullptr, draw.vertexProgram, draw.fragmentProgram};
    const GpuProgramParamTable* tables[kShaderStageCount] = {nullptr, &draw.vertexTable, &draw.fragmentTable};
    const uint8_t* values[kShaderStageCount] = {nullptr, reinterpret_cast<const uint8_t*>(kEmptyValues),
                                                reinterpret_cast<const uint8_t*>(&fragmentValues)};
    m_Device->SetShadersThreadable(programs, tables, values);
    // The region is read before Draw, because a draw uses up its block and the ring then moves on.
    // The values 1, -2, 0.5 and 65504 must be there as halves, 16 bytes into the fragment region.
    const uint8_t* region = m_Device->constantRing().StageData(kMetalStageFragment);
    const uint16_t expected[4] = {0x3C00, 0xC000, 0x3800, 0x7BFF};
    EXPECT_EQ(std::memcmp(region + 16, expected, sizeof(expected)), 0);
    draw.Draw();
    EndFrame();
}

// A value record whose index the table does not have cannot be sized: the
// apply stops there with an error naming it, and nothing after it is read.
TEST_F(ProgramsMetalTest, ApplyStopsAtAValueIndexOutsideTheTable)
{
    GpuProgram* vertex = CreateGpuProgramMetal(23, reinterpret_cast<const uint8_t*>(kVertexSourceMetal),
                                               sizeof(kVertexSourceMetal) - 1);
    GpuProgramParamTable table;
    table.AddConstantBuffer("Globals", 64, 0);
    table.AddVectorParam(0, 0, 4, "_Vector", 0, nullptr);
    table.MakeReady();
    // Valid indices in the block run from 0 to count - 1, so count itself is the first bad one.
    // The table has no plain values, so there even index 0 is outside.
    const int32_t count = static_cast<int32_t>(table.GetConstantBuffers()[0].params.size());
    struct Case
    {
        bool inBlock; // the bad index among the block's records, else among the plain values
        int32_t index;
    };
    // The case -7 is negative without being the end marker -1, so it has to be rejected as an
    // index and not taken for the end of a list.
    const Case cases[] = {{false, 0}, {false, 5}, {false, -7}, {true, count}, {true, count + 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.index) + (c.inBlock ? " in the block" : " among the values"));
        std::vector<uint8_t> values;
        auto put = [&](const void* data, size_t size)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            values.insert(values.end(), bytes, bytes + size);
        };
        const int32_t end = -1;
        const int32_t none = 0;
        const float vector[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        // The stream always has the same frame: plain values, -1, block records, -1, the texture
        // count, -1. The bad record goes into one of the two lists and carries four floats, so
        // that the rest of the stream stays well formed behind it.
        if (!c.inBlock)
        {
            put(&c.index, 4);
            put(vector, sizeof(vector));
        }
        put(&end, 4);
        if (c.inBlock)
        {
            put(&c.index, 4);
            put(vector, sizeof(vector));
        }
        put(&end, 4);
        put(&none, 4);
        put(&end, 4);
        const std::string message = "Value record " + std::to_string(c.index) + " is outside the program's " +
                                    std::to_string(c.inBlock ? count : 0) +
                                    " values; the rest is not applied";
        // The message is declared before the capture and so outlives it, which matters because the
        // expectation is given as a character pointer. One expected message per case also shows
        // that the apply does not go on to report further records.
        LogCapture capture;
        capture.Expect(message.c_str(), 1);
        EXPECT_EQ(vertex->ApplyGpuProgram(table, values.data()), nullptr);
    }
    m_Device->DestroyGpuProgram(vertex);
}
