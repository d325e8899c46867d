/*
 * Checks how a Program picks the variant that best fits a set of requested keywords, remembers the
 * pick, records what it could not serve and drops variants. The tests put a ProgramTestDevice in
 * place first, because selecting a variant compiles it through the current device, and the
 * variant's text decides how that compile ends. The device is declared ahead of the ProgramHolder,
 * so the program is released while the device is still installed. The last test takes another
 * path: it builds its Program from parsed variants and installs it into a pass.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Shaders/Building/ShaderBuilding.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "Runtime/Shaders/tests/ShaderRuntimeTestDevice.h"

using namespace Tintforge;

namespace
{
// Owns one reference to a Program and gives it up on scope exit, also when an ASSERT leaves the
// test early. Copying is deleted because two holders would release the same reference twice.
struct ProgramHolder
{
    explicit ProgramHolder(int count) : program(new Program(count, 1)) {}
    ~ProgramHolder() { program->Release(); }
    ProgramHolder(const ProgramHolder&) = delete;
    ProgramHolder& operator=(const ProgramHolder&) = delete;
    Program* operator->() { return program; }
    Program* program;
};

TEST(ShaderProgramTests, BestMatchScoresKeywordsAndKeepsTheEarlierOnTies)
{
    struct Case
    {
        std::vector<std::vector<const char*>> variants;
        std::vector<const char*> requested;
        int expected;
    };
    // Rows hold the variants, the request and the expected index. In the first, variant 1 has both
    // requested keywords while 0 and 2 share just SEL_A. In the second, an empty request prefers
    // the variant without keywords over the earlier one with SEL_A. The next two are ties, so
    // index 0 wins. No variants at all gives -1.
    const Case cases[] = {
        {{{"SEL_A"}, {"SEL_A", "SEL_B"}, {"SEL_A", "SEL_C"}}, {"SEL_A", "SEL_B"}, 1},
        {{{"SEL_A"}, {}}, {}, 1},
        {{{"SEL_A"}, {"SEL_B"}}, {"SEL_A", "SEL_B"}, 0},
        {{{"SEL_C"}, {"SEL_B"}}, {}, 0},
        {{}, {"SEL_A"}, -1},
    };
    ScopedTestDevice<ProgramTestDevice> device;
    PropertyNameIDSet ids;
    for (const Case& c : cases)
    {
        // A new program for each row keeps cached picks of one row out of the next.
        ProgramHolder program(static_cast<int>(c.variants.size()));
        for (const auto& names : c.variants)
            program->AddSubProgram(MakeVariant("ok", names, &ids));
        EXPECT_EQ(c.expected, program->BestMatch(Keywords(c.requested), {})) << c.variants.size();
        // An expected -1 cannot index the variant list, so the lookup below is left out for that
        // row.
        if (c.expected < 0)
            continue;
        ShaderKeywordSet chosen;
        int status = -1;
        SubProgram* found = program->FindSubProgram(Keywords(c.requested), chosen, status);
        EXPECT_EQ(kSubProgramFound, status);
        ASSERT_EQ(program->GetSubPrograms()[static_cast<size_t>(c.expected)], found);
        // The chosen set is the variant's own, not the request: the third row asks for SEL_A and
        // SEL_B and gets back just SEL_A.
        EXPECT_EQ(found->keywords, chosen);
    }
}

TEST(ShaderProgramTests, UnsupportedOnlyVariantIsRecordedThenTheMissIsCached)
{
    ScopedTestDevice<ProgramTestDevice> device;
    PropertyNameIDSet ids;
    ProgramHolder program(1);
    program->AddSubProgram(MakeVariant("bad", {"SEL_A"}, &ids));
    const ShaderKeywordSet requested = Keywords({"SEL_A", "SEL_B"});
    ShaderKeywordSet chosen;
    int status = -1;
    // An unsupported variant is still returned, so a non-null pointer alone does not mean it is
    // usable; the status tells.
    EXPECT_EQ(program->GetSubPrograms()[0], program->FindSubProgram(requested, chosen, status));
    EXPECT_EQ(kSubProgramUnsupported, status);
    EXPECT_EQ(Keywords({"SEL_A"}), chosen);
    // One failed selection adds two sets, first the request and then the keywords of the variant
    // that was tried. The failure itself is not cached.
    ASSERT_EQ(2u, program->GetUnsupportedKeywords().size());
    EXPECT_EQ(requested, program->GetUnsupportedKeywords()[0]);
    EXPECT_EQ(chosen, program->GetUnsupportedKeywords()[1]);
    EXPECT_EQ(0u, program->GetCacheSize());

    // With both sets recorded, the same request now ends in null. The status is nevertheless
    // kSubProgramFound and chosen equals the request, so callers have to test the pointer as well.
    // This null result does enter the cache.
    EXPECT_EQ(nullptr, program->FindSubProgram(requested, chosen, status));
    EXPECT_EQ(kSubProgramFound, status);
    EXPECT_EQ(requested, chosen);
    EXPECT_EQ(1u, program->GetCacheSize());
    // Adding a set that is already listed changes nothing, so the count stays at 2.
    program->AddUnsupportedKeywords(requested);
    EXPECT_EQ(2u, program->GetUnsupportedKeywords().size());
}

TEST(ShaderProgramTests, EmptyProgramWithoutCreationValueLeavesTheCache)
{
    ScopedTestDevice<ProgramTestDevice> device;
    ProgramHolder program(0);
    ShaderKeywordSet chosen;
    int status = -1;
    EXPECT_EQ(nullptr, program->FindSubProgram(Keywords({"SEL_A"}), chosen, status));
    EXPECT_EQ(0u, program->GetCacheSize());
    EXPECT_FALSE(program->HasSubPrograms());
    // The result stays null once gpuProgramID is set, but the miss is now stored, taking the cache
    // from 0 entries to 1.
    program->gpuProgramID = 3;
    EXPECT_EQ(nullptr, program->FindSubProgram(Keywords({"SEL_A"}), chosen, status));
    EXPECT_EQ(1u, program->GetCacheSize());
}

TEST(ShaderProgramTests, SecondSelectionIsOneCacheHitWithoutCompiling)
{
    ScopedTestDevice<ProgramTestDevice> device;
    PropertyNameIDSet ids;
    ProgramHolder program(2);
    program->AddSubProgram(MakeVariant("one", {}, &ids));
    program->AddSubProgram(MakeVariant("two", {"SEL_A"}, &ids));
    ShaderKeywordSet chosen;
    int status = -1;
    SubProgram* first = program->FindSubProgram(Keywords({"SEL_A"}), chosen, status);
    ASSERT_NE(nullptr, first);
    // Two variants were added but one program was created: compiling waits until a variant is
    // picked.
    EXPECT_EQ(1, device.device.created);
    EXPECT_NE(nullptr, first->GetGpuProgram());
    // After a successful compile the variant holds the GPU program and its code is emptied.
    EXPECT_EQ(0u, first->code.size());
    EXPECT_EQ(first, program->FindSubProgram(Keywords({"SEL_A"}), chosen, status));
    EXPECT_EQ(1, device.device.created);
    EXPECT_EQ(1u, program->GetCacheSize());
}

TEST(ShaderProgramTests, FailedCompileKeepsTheCodeAndTriesAgain)
{
    ScopedTestDevice<ProgramTestDevice> device;
    PropertyNameIDSet ids;
    ProgramHolder program(1);
    program->AddSubProgram(MakeVariant("none", {}, &ids));
    ShaderKeywordSet chosen;
    int status = -1;
    // The device returns no program for this text. Unlike after a successful compile, the source
    // stays readable.
    program->FindSubProgram(Keywords({}), chosen, status);
    EXPECT_EQ(kSubProgramUnsupported, status);
    EXPECT_EQ("none", program->GetSubPrograms()[0]->GetSource());
}

TEST(ShaderProgramTests, RemovingTheLastVariantMovesNothingElse)
{
    ScopedTestDevice<ProgramTestDevice> device;
    PropertyNameIDSet ids;
    ProgramHolder program(3);
    for (const char* name : {"SEL_A", "SEL_B", "SEL_C"})
        program->AddSubProgram(MakeVariant("ok", {name}, &ids));
    // Kept to compare addresses, which shows that the remaining variants are the same objects in
    // the same order.
    std::vector<SubProgram*> before = program->GetSubPrograms();
    ShaderKeywordSet chosen;
    int status = -1;
    // Puts a selection through the cache first, so the size of 0 below shows that removing
    // variants empties it.
    program->FindSubProgram(Keywords({"SEL_A"}), chosen, status);
    program->RemoveSubProgramsWithKeywords({Keywords({"SEL_C"})});
    ASSERT_EQ(2u, program->GetSubPrograms().size());
    EXPECT_EQ(before[0], program->GetSubPrograms()[0]);
    EXPECT_EQ(before[1], program->GetSubPrograms()[1]);
    EXPECT_EQ(0u, program->GetCacheSize());

    // Removing from the front shifts the rest down: SEL_B goes from index 1 to 0, and the keyword
    // sets shift along with the variants.
    program->RemoveSubProgramsWithKeywords({Keywords({"SEL_A"})});
    ASSERT_EQ(1u, program->GetSubPrograms().size());
    EXPECT_EQ(before[1], program->GetSubPrograms()[0]);
    EXPECT_EQ(Keywords({"SEL_B"}), program->GetKeywordSets()[0]);
}

TEST(ShaderProgramTests, NullDeviceCountsEveryVariantAsUsable)
{
    // With this renderer even a "bad" text, which the device marks as not supported, is reported
    // as found.
    ScopedTestDevice<ProgramTestDevice> device(kGfxRendererUnsupported);
    PropertyNameIDSet ids;
    ProgramHolder program(1);
    program->AddSubProgram(MakeVariant("bad", {}, &ids));
    ShaderKeywordSet chosen;
    int status = -1;
    EXPECT_NE(nullptr, program->FindSubProgram(Keywords({}), chosen, status));
    EXPECT_EQ(kSubProgramFound, status);
}

TEST(ShaderProgramTests, ShadowFlagFollowsTheShadowKeywords)
{
    ScopedTestDevice<ProgramTestDevice> device;
    PropertyNameIDSet ids;
    ProgramHolder program(2);
    program->AddSubProgram(MakeVariant("ok", {}, &ids));
    program->UpdateShadowFlag();
    EXPECT_FALSE(program->HasShadowVariants());
    program->AddSubProgram(MakeVariant("ok", {"SHADOWS_SCREEN"}, &ids));
    program->UpdateShadowFlag();
    EXPECT_TRUE(program->HasShadowVariants());
}

TEST(ShaderProgramTests, NativeShadowVariantsWithoutShadowSamplersLeaveAnUnusablePass)
{
    ScopedTestDevice<ProgramTestDevice> device;
    // These caps are shared state, so the old values are saved here and written back at the end.
    // The checks in between are EXPECTs, which let the body run on to that restore after a
    // failure; a failing ASSERT would return before it.
    GraphicsCaps& caps = GetGraphicsCaps();
    const int level = caps.gles.glLevel;
    const bool samplers = caps.hasShadowSamplers;
    caps.gles.glLevel = 2;
    caps.hasShadowSamplers = false;
    ParserProgram parsed;
    for (int i = 0; i < 2; ++i)
    {
        auto variant = std::make_unique<ParsedSubProgram>();
        variant->programType = 4;
        variant->source = "ok";
        variant->EnableKeyword("SHADOWS_NATIVE");
        parsed.subPrograms.push_back(std::move(variant));
    }
    PropertyNameIDSet ids;
    // Both parsed variants need native shadows and are dropped, yet the result is a valid empty
    // Program rather than null, which still has to be released.
    Program* program = CreateProgram(parsed, 1, -1, ids, nullptr);
    EXPECT_TRUE(program->GetSubPrograms().empty());
    EXPECT_FALSE(program->HasSubPrograms());
    Pass* pass = new Pass(kPassNormal);
    // Installing a program without variants marks the state unusable and leaves slot 1 null. The
    // Release that follows gives up the test's own reference.
    pass->state.InstallProgram(1, program);
    program->Release();
    EXPECT_TRUE(pass->state.unusable);
    EXPECT_EQ(nullptr, pass->state.programs[1]);
    pass->Release();
    caps.gles.glLevel = level;
    caps.hasShadowSamplers = samplers;
}
} // namespace
