/*
 * These tests exercise a particle system component through its public interface: defaults, stored
 * data, playback state, culling and scaling. Most take a system from the fixture and set fields
 * directly. They then either write it to a StoredForm and read that into a second system, or step
 * it with SimulateNow or Simulate and look at the counts and state left behind. The fixture fixes
 * the seeds and a rate of 20 particles a second, so emission can be reasoned about in numbers. Two
 * structs in the anonymous namespace lay out version-1 data by hand for the upgrade test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"
#include "Runtime/Particles/tests/ParticleTransferTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/OldLayoutRead.h"

namespace
{
using ParticleSystemComponent = ParticleSystemFixture;

// Reads `system`'s own stored form into `target` (native stream read).
void CopyStored(ParticleSystem& system, ParticleSystem& target)
{
    // Just the native bytes pass between the two systems, with no type tree, so this path relies
    // on writer and reader sharing the current layout. Reads through a tree are covered by the
    // round-trip test.
    StoredForm form;
    WriteStoredForm(system, form);
    ReadStream(target, form.native, false);
}

// The version-1 initial module: only the fields this test sets.
struct StoredInitialV1
{
    float inheritVelocity = 0.0f;
    // The type string matches the node name that StoredSystemV1 gives this member.
    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.SetVersion(1);
        bool enabled = true;
        t.Transfer(enabled, "enabled");
        // The single bool before this leaves the stream off a boundary; the padding has to be
        // there for the float to start where the reader looks for it.
        t.Align();
        t.Transfer(inheritVelocity, "inheritVelocity");
    }
};

// A version-1 system: a plain start delay, no scaling mode.
struct StoredSystemV1
{
    // A bare float here, while the current setting is a MinMaxCurve. Reading it has to produce a
    // scalar curve holding 0.5.
    float startDelay = 0.5f;
    StoredInitialV1 initial;
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.SetVersion(1);
        // Left at its default; the field takes up the first slot of the layout, ahead of the
        // playback settings.
        PPtr<GameObject> gameObject;
        t.Transfer(gameObject, "m_GameObject");
        // Differs from the fresh system's 5, so finding 3 after the read shows that the value came
        // from this data.
        float length = 3.0f;
        float speed = 1.0f;
        uint32_t seed = 7;
        // In stored order: looping, prewarm, playOnAwake, moveWithTransform. The four are
        // transferred back to back and aligned once, after the last.
        bool flags[4] = {true, false, true, true};
        t.Transfer(length, "lengthInSec");
        t.Transfer(startDelay, "startDelay");
        t.Transfer(speed, "speed");
        t.Transfer(seed, "randomSeed");
        t.Transfer(flags[0], "looping");
        t.Transfer(flags[1], "prewarm");
        t.Transfer(flags[2], "playOnAwake");
        t.Transfer(flags[3], "moveWithTransform");
        t.Align();
        t.Transfer(initial, "InitialModule");
    }
};
} // namespace

TEST_F(ParticleSystemComponent, FreshSystemIsStoppedOutsideTheManagerWithDefaultsAndARenderer)
{
    // Made inactive, because an active system has already played on awake and would be listed in
    // the manager.
    ParticleSystem& system = MakeSystem("Fresh", false);
    const ParticlePlaybackSettings& settings = system.GetSettings();
    EXPECT_TRUE(system.IsStopped());
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(system.IsInManager());
    EXPECT_EQ(5.0f, settings.lengthInSec);
    EXPECT_EQ(1.0f, settings.speed);
    EXPECT_TRUE(settings.looping);
    EXPECT_TRUE(settings.playOnAwake);
    EXPECT_TRUE(settings.moveWithTransform);
    EXPECT_EQ(kParticleScalingLocal, settings.scalingMode);
    EXPECT_EQ(0u, system.GetParticleCount());
    // MakeSystem adds just the ParticleSystem component, so a renderer found here came along with
    // it. This one is an ASSERT because the next line dereferences the pointer.
    ASSERT_NE(nullptr, system.GetRenderer());
    EXPECT_EQ(ParticleSystemRenderer::kClassID, system.GetRenderer()->GetClassID());
    // Both start at 0, so reading 1 shows that GetUVTiles wrote them even with the sheet module
    // untouched.
    int32_t tilesX = 0;
    int32_t tilesY = 0;
    system.GetUVTiles(tilesX, tilesY);
    EXPECT_EQ(1, tilesX);
    EXPECT_EQ(1, tilesY);
}

TEST_F(ParticleSystemComponent, LoadingClampsThePlaybackSettings)
{
    struct Case
    {
        float length, speed, delay;
        float expectedLength, expectedSpeed, expectedDelay;
    };
    // Each row holds three values to store and the three they should load as. Length is held
    // between 0.1 and 100000, negative speed and delay rise to 0, and the last row is within range
    // and has to come through unchanged.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 0.1f, 1.0f, 0.0f},
        {200000.0f, 1.0f, 0.0f, 100000.0f, 1.0f, 0.0f},
        {5.0f, -2.0f, -1.0f, 5.0f, 0.0f, 0.0f},
        {2.0f, 3.0f, 1.5f, 2.0f, 3.0f, 1.5f},
    };
    ParticleSystem& system = MakeSystem();
    // One target serves all the rows, so a read that failed to overwrite a setting would leave the
    // previous row's value and show up.
    ParticleSystem& loaded = MakeSystem("Loaded");
    for (const Case& c : cases)
    {
        ParticlePlaybackSettings& settings = system.GetSettings();
        settings.lengthInSec = c.length;
        settings.speed = c.speed;
        SetConstant(settings.startDelay, c.delay);
        CopyStored(system, loaded);
        EXPECT_EQ(c.expectedLength, loaded.GetSettings().lengthInSec) << c.length;
        EXPECT_EQ(c.expectedSpeed, loaded.GetSettings().speed) << c.speed;
        EXPECT_EQ(c.expectedDelay, loaded.GetSettings().startDelay.scalar) << c.delay;
    }
}

TEST_F(ParticleSystemComponent, VersionOneDataReadsAsShapeScalingAndMovesTheInheritedVelocity)
{
    // The two values take different branches of the upgrade. 0.5 has to move into the inherit
    // velocity module and enable it, while 0 has to leave that module off.
    for (const float inherit : {0.5f, 0.0f})
    {
        ParticleSystem& system = MakeSystem();
        StoredSystemV1 layout;
        layout.initial.inheritVelocity = inherit;
        ASSERT_TRUE(ReadOldLayout(layout, "ParticleSystem", system));
        // The old layout has no scaling mode, and a fresh system has the local one. Shape scaling
        // here therefore comes from the version upgrade and not from a default.
        EXPECT_EQ(kParticleScalingShape, system.GetSettings().scalingMode);
        EXPECT_EQ(3.0f, system.GetSettings().lengthInSec);
        EXPECT_EQ(kMinMaxCurveScalar, system.GetSettings().startDelay.minMaxState);
        EXPECT_EQ(0.5f, system.GetSettings().startDelay.scalar);
        const InheritVelocityModule& module = system.GetInheritVelocityModule();
        if (inherit > 0.0f)
        {
            EXPECT_TRUE(module.GetEnabled());
            EXPECT_EQ(kMinMaxCurveScalar, module.m_Curve.minMaxState);
            EXPECT_EQ(0.5f, module.m_Curve.scalar);
        }
        else
        {
            EXPECT_FALSE(module.GetEnabled());
            // The curve stays at 1 and does not take the stored 0, so switching the module on
            // later gives full inheritance.
            EXPECT_EQ(1.0f, module.m_Curve.scalar);
        }
        // A changed scaling mode tells the transform at the next post-update.
        EXPECT_TRUE(system.GetState().m_TransformChanged);
    }
}

TEST_F(ParticleSystemComponent, EveryModuleNodeRoundTripsNativeAndSwapped)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().looping = false;
    system.GetSettings().scalingMode = kParticleScalingHierarchy;
    system.GetInitialModule().maxNumParticles = 77;
    system.GetShapeModule().type = ShapeModule::kBox;
    system.GetEmissionModule().m_BurstCount = 2;
    system.GetSizeModule().SetEnabled(true);
    SetConstant(system.GetSizeModule().curve, 2.5f);
    system.GetRotationModule().separateAxes = true;
    system.GetColorModule().gradient.maxColor = ColorRGBA32(10, 20, 30, 40);
    system.GetUVModule().tilesX = 4;
    system.GetUVModule().tilesY = 3;
    system.GetUVModule().rowIndex = 2;
    system.GetVelocityModule().inWorldSpace = true;
    system.GetInheritVelocityModule().m_Mode = 1;
    system.GetForceModule().randomizePerFrame = true;
    system.GetExternalForcesModule().multiplier = 0.25f;
    system.GetClampVelocityModule().dampen = 0.5f;
    system.GetClampVelocityModule().separateAxis = true;
    system.GetSizeBySpeedModule().range = Vector2f(2.0f, 8.0f);
    system.GetRotationBySpeedModule().range = Vector2f(1.0f, 4.0f);
    system.GetColorBySpeedModule().range = Vector2f(-1.0f, 3.0f);
    system.GetCollisionModule().quality = 2;
    system.GetCollisionModule().collidesWith = 0x13u;
    SetConstant(system.GetCollisionModule().m_Bounce, 1.5f);
    system.GetSubModule().SetEnabled(true);
    // The system serves as its own sub-emitter, which gives the last slot set here a real instance
    // ID to compare after loading without making another object.
    system.GetSubModule().m_SubEmitters[4] = PPtr<ParticleSystem>(&system);

    StoredForm form;
    WriteStoredForm(system, form);
    // The modules in stored order. The order matters as well as the names, because a plain stream
    // read has no names to go by.
    static const char* const kNodes[] = {"InitialModule",
                                         "ShapeModule",
                                         "EmissionModule",
                                         "SizeModule",
                                         "RotationModule",
                                         "ColorModule",
                                         "UVModule",
                                         "VelocityModule",
                                         "InheritVelocityModule",
                                         "ForceModule",
                                         "ExternalForcesModule",
                                         "ClampVelocityModule",
                                         "SizeBySpeedModule",
                                         "RotationBySpeedModule",
                                         "ColorBySpeedModule",
                                         "CollisionModule",
                                         "SubModule"};
    std::vector<std::string> names;
    // Walks the direct children of the root and does not descend, so the fields inside a module do
    // not enter the list.
    for (TypeTreeCursor child = form.tree.Root().FirstChild(); child.IsValid(); child = child.NextSibling())
        names.push_back(child.Name());
    // The game object, nine playback settings, then the modules.
    ASSERT_EQ(10u + 17u, names.size());
    // Index 0 is the game object and 1 to 9 are the playback settings, so this is the last setting
    // and the modules start at 10.
    EXPECT_EQ("scalingMode", names[9]);
    for (size_t i = 0; i < 17; ++i)
        EXPECT_EQ(kNodes[i], names[10 + i]);

    // The same tree describes both byte orders. The second pass reads the swapped bytes and has to
    // end with the same values as the first.
    for (const bool swapped : {false, true})
    {
        ParticleSystem& loaded = MakeSystem("Loaded");
        ReadConverting(loaded, form.tree, swapped ? form.swapped : form.native, swapped);
        StoredForm again;
        WriteStoredForm(loaded, again);
        // The loaded system is written out again in native order whichever order it was read from,
        // so one comparison covers all stored fields, including those that are not checked by name
        // below.
        EXPECT_EQ(form.native, again.native) << swapped;
        EXPECT_EQ(77, loaded.GetInitialModule().maxNumParticles);
        EXPECT_EQ(2.5f, loaded.GetSizeModule().curve.scalar);
        EXPECT_EQ(0x13u, loaded.GetCollisionModule().collidesWith);
        EXPECT_EQ(system.GetInstanceID(), loaded.GetSubModule().m_SubEmitters[4].GetInstanceID());
        int32_t tilesX = 0;
        int32_t tilesY = 0;
        loaded.GetUVTiles(tilesX, tilesY);
        EXPECT_EQ(1, tilesX) << "a disabled sheet has one tile";
        // The stored 4 by 3 tiles were loaded although the module was off; enabling it is enough
        // for GetUVTiles to report them.
        loaded.GetUVModule().SetEnabled(true);
        loaded.GetUVTiles(tilesX, tilesY);
        EXPECT_EQ(4, tilesX);
        EXPECT_EQ(3, tilesY);
    }
}

TEST_F(ParticleSystemComponent, ModuleChecksRunAfterEveryRead)
{
    ParticleSystem& system = MakeSystem();
    // The values from here on are out of range and written straight into the fields. The checks
    // under test run when the second system reads them.
    system.GetUVModule().tilesY = 0;
    system.GetUVModule().rowIndex = 5;
    system.GetUVModule().cycles = 3.7f;
    system.GetClampVelocityModule().dampen = 4.0f;
    SetConstant(system.GetClampVelocityModule().magnitude, -1.0f);
    system.GetSizeBySpeedModule().range = Vector2f(5.0f, 1.0f);
    system.GetRotationBySpeedModule().range = Vector2f(5.0f, 1.0f);
    system.GetColorBySpeedModule().range = Vector2f(2.0f, 2.0f);
    system.GetCollisionModule().radiusScale = 0.0f;
    SetConstant(system.GetCollisionModule().m_Bounce, 3.0f);
    ParticleSystem& loaded = MakeSystem("Loaded");
    CopyStored(system, loaded);
    EXPECT_EQ(1, loaded.GetUVModule().tilesY);
    // Zero rows became one, so row 5 no longer exists and the index falls back to 0, the single
    // row left.
    EXPECT_EQ(0, loaded.GetUVModule().rowIndex);
    // Cycles are cut to a whole number: 3.7 loads as 3, not 4.
    EXPECT_EQ(3.0f, loaded.GetUVModule().cycles);
    EXPECT_EQ(1.0f, loaded.GetClampVelocityModule().dampen);
    EXPECT_EQ(0.0f, loaded.GetClampVelocityModule().magnitude.scalar);
    // A reversed or empty range is opened by 0.001, but not at the same end for each module. Size
    // takes (5, 1) to x = 1 - 0.001, rotation takes (5, 1) to y = 5 + 0.001, and colour takes (2,
    // 2) to x = 2 - 0.001.
    EXPECT_FLOAT_EQ(0.999f, loaded.GetSizeBySpeedModule().range.x);
    EXPECT_FLOAT_EQ(5.001f, loaded.GetRotationBySpeedModule().range.y);
    EXPECT_FLOAT_EQ(1.999f, loaded.GetColorBySpeedModule().range.x);
    EXPECT_EQ(0.01f, loaded.GetCollisionModule().radiusScale);
    EXPECT_EQ(2.0f, loaded.GetCollisionModule().m_Bounce.scalar);
}

TEST_F(ParticleSystemComponent, StretchedBillboardsAreNeverCulledAndWorldSpaceIsNeverProcedural)
{
    ParticleSystem& system = MakeSystem();
    // Nothing has stepped the system in this test, so the two state flags are filled in by hand
    // before CanBeCulled is asked.
    system.GetState().m_SupportsProcedural = system.SupportsProcedural();
    system.GetState().m_ProceduralInvalid = false;
    EXPECT_TRUE(system.SupportsProcedural());
    EXPECT_TRUE(system.CanBeCulled());
    system.GetRenderer()->SetRenderMode(ParticleSystemRenderer::RenderModeStretched);
    EXPECT_FALSE(system.CanBeCulled());
    system.GetRenderer()->SetRenderMode(ParticleSystemRenderer::RenderModeFacing);

    // Each condition is put back before the next is tried, so that a false answer can come from
    // one cause alone.
    system.GetSettings().moveWithTransform = false;
    EXPECT_FALSE(system.SupportsProcedural());
    system.GetSettings().moveWithTransform = true;
    system.GetCollisionModule().SetEnabled(true);
    EXPECT_FALSE(system.SupportsProcedural());
    system.GetCollisionModule().SetEnabled(false);
    // An enabled force by itself keeps the system procedural; drawing a new random force per frame
    // is what rules it out.
    system.GetForceModule().SetEnabled(true);
    EXPECT_TRUE(system.SupportsProcedural());
    system.GetForceModule().randomizePerFrame = true;
    EXPECT_FALSE(system.SupportsProcedural());
}

TEST_F(ParticleSystemComponent, ReparentingUnderAnotherSystemCopiesTheRootsPlayOnAwake)
{
    ParticleSystem& root = MakeSystem("Root");
    ParticleSystem& moved = MakeSystem("Moved");
    ParticleSystem& child = MakeSystem("Child");
    // Made before the root's flag changes, while the flags are all still true. The later move of
    // the parent then has to carry the value down to this grandchild as well.
    TransformOf(child).SetParent(&TransformOf(moved));
    root.GetSettings().playOnAwake = false;
    ASSERT_TRUE(moved.GetSettings().playOnAwake);
    ASSERT_TRUE(child.GetSettings().playOnAwake);
    TransformOf(moved).SetParent(&TransformOf(root));
    EXPECT_FALSE(moved.GetSettings().playOnAwake);
    EXPECT_FALSE(child.GetSettings().playOnAwake);
    // The search goes past the direct parent, itself a particle system, up to the topmost one.
    EXPECT_EQ(&root, child.FindRootSystem());
}

TEST_F(ParticleSystemComponent, PlayOnAwakeListsTheSystemAndDeactivateStopsAndEmptiesIt)
{
    ParticleSystem& system = MakeSystem();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(system.IsInManager());
    EXPECT_TRUE(system.IsStopped()) << "only a simulate clears the stopped flag";
    // At 20 particles a second, half a second gives about ten, far enough from zero not to depend
    // on rounding.
    system.SimulateNow(false, false, 0, 0.5f);
    EXPECT_GT(system.GetParticleCount(), 0u);
    system.Pause();
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(system.IsInManager());
    // Playing again first matters: after Pause the system is already out of the manager, and
    // Deactivate would have less to undo.
    system.Play();
    system.Deactivate(0);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(system.IsInManager());
    EXPECT_EQ(0u, system.GetParticleCount());
}

TEST_F(ParticleSystemComponent, StopLetsTheParticlesFinishAndClearEmptiesAStoppedSystem)
{
    ParticleSystem& system = MakeSystem();
    system.Play();
    system.SimulateNow(false, false, 0, 0.5f);
    const size_t alive = system.GetParticleCount();
    ASSERT_GT(alive, 0u);
    system.Stop();
    // Had emission gone on, 0.1 s at 20 a second would have added about two particles, so an equal
    // count shows that it ended.
    system.SimulateNow(false, false, 0, 0.1f);
    EXPECT_EQ(alive, system.GetParticleCount()) << "nothing new is emitted, nothing has died yet";
    EXPECT_TRUE(system.IsPlaying());
    // With emission stopped and the last particles gone there is nothing left to play, so clearing
    // also ends playback and takes the system out of the manager.
    system.Clear();
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(system.IsInManager());
}

TEST_F(ParticleSystemComponent, SimulateWithoutRestartAdvancesAndPauses)
{
    ParticleSystem& system = MakeSystem();
    system.Simulate(false, 0.5f);
    EXPECT_FALSE(system.IsPlaying());
    // The system is paused and not stopped: it is neither playing nor listed, yet it keeps its
    // cycle time and its particles.
    EXPECT_FALSE(system.IsStopped());
    EXPECT_FALSE(system.IsInManager());
    // Fixed steps of 0.02 s; the float remainder of the last may stay pending.
    EXPECT_NEAR(0.5f, system.GetState().m_CycleTime, 0.0201f);
    EXPECT_GT(system.GetParticleCount(), 0u);
}

TEST_F(ParticleSystemComponent, SimulateWithRestartRepeatsWithAFixedSeed)
{
    ParticleSystem& system = MakeSystem();
    system.Simulate(true, 2.0f);
    const size_t count = system.GetParticleCount();
    ASSERT_GT(count, 0u);
    // Copied by value, because the second run refills the particle arrays.
    const Vector3f first = system.GetParticles().m_Position[0];
    // A run that carried on from the first would stand at four seconds instead of two. Equal
    // counts and positions show that time, particles and random state all went back to the start.
    system.Simulate(true, 2.0f);
    EXPECT_EQ(count, system.GetParticleCount());
    EXPECT_EQ(first.x, system.GetParticles().m_Position[0].x);
    EXPECT_EQ(first.z, system.GetParticles().m_Position[0].z);
    EXPECT_FALSE(system.IsStopped());
    EXPECT_FALSE(system.IsPlaying());
}

TEST_F(ParticleSystemComponent, ADataCutShortInAModuleLoadsTheRestAtDefaultsWithAnErrorNamingTheSystem)
{
    ParticleSystem& system = MakeSystem();
    system.GetInitialModule().maxNumParticles = 77;
    system.GetShapeModule().type = ShapeModule::kBox;
    system.GetEmissionModule().m_Type = EmissionModule::kEmitByDistance;
    system.GetSizeModule().SetEnabled(true);
    StoredForm form;
    WriteStoredForm(system, form);
    // Where the shape node starts: the whole form less the module nodes from there on.
    size_t fromShape = 0;
    size_t shapeSize = 0;
    // Writes one module by itself, adds its byte count to the running total and returns it. This
    // relies on a module taking as many bytes alone as it does within the whole system.
    const auto add = [&fromShape](auto& module)
    {
        StoredForm node;
        WriteStoredForm(module, node);
        fromShape += node.native.size();
        return node.native.size();
    };
    // Just this size is kept, to place the cut. The other calls matter for their sum alone, which
    // has to cover each module from the shape on: one left out would make shapeStart too large and
    // move the cut.
    shapeSize = add(system.GetShapeModule());
    add(system.GetEmissionModule());
    add(system.GetSizeModule());
    add(system.GetRotationModule());
    add(system.GetColorModule());
    add(system.GetUVModule());
    add(system.GetVelocityModule());
    add(system.GetInheritVelocityModule());
    add(system.GetForceModule());
    add(system.GetExternalForcesModule());
    add(system.GetClampVelocityModule());
    add(system.GetSizeBySpeedModule());
    add(system.GetRotationBySpeedModule());
    add(system.GetColorBySpeedModule());
    add(system.GetCollisionModule());
    add(system.GetSubModule());
    const size_t shapeStart = form.native.size() - fromShape;
    // Keeps the game object, the playback settings, the whole initial module and half of the
    // shape, so the data ends inside a module and not between two.
    std::vector<uint8_t> cut(form.native.begin(), form.native.begin() + shapeStart + shapeSize / 2);

    ParticleSystem& loaded = MakeSystem("Loaded");
    // Changed before the read, because the module has to end at its default and not at whatever
    // the target held. The stored type was a box.
    loaded.GetShapeModule().type = ShapeModule::kCircle;
    loaded.GetSizeModule().SetEnabled(false);
    {
        LogCapture capture;
        // The reader reports the corruption as it runs out and again as it ends.
        capture.Expect("is corrupted", 2);
        // The stored game object reference was read before the cut.
        capture.Expect(
            "The particle system 'Particles' is stored cut short: its ShapeModule and the modules after it "
            "keep their defaults.");
        ReadStream(loaded, cut, false);
    }
    EXPECT_EQ(77, loaded.GetInitialModule().maxNumParticles) << "read whole before the cut";
    EXPECT_EQ(ShapeModule().type, loaded.GetShapeModule().type);
    EXPECT_EQ(EmissionModule::kEmitByTime, loaded.GetEmissionModule().m_Type);
    // The stored flag was true, but it lies beyond the cut and must not have been applied.
    EXPECT_FALSE(loaded.GetSizeModule().GetEnabled());
    EXPECT_EQ(5.0f, loaded.GetSettings().lengthInSec);
}

TEST_F(ParticleSystemComponent, ACulledSystemKeepsPlayingUnsimulatedAndResumesWhenVisible)
{
    ParticleSystem& system = MakeSystem();
    system.GetState().m_ProceduralInvalid = false;
    ASSERT_TRUE(system.CanBeCulled());
    // Resumed from a simulate, so a further Play does not restart the cycle.
    system.Simulate(false, 0.5f);
    system.Play();
    ASSERT_GT(system.GetParticleCount(), 0u);
    system.Cull();
    EXPECT_TRUE(system.GetState().m_Culled);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_FALSE(system.IsInManager());
    // Culling drops the particles and the place in the manager, while IsPlaying stays true, so
    // callers cannot tell from it that nothing is being simulated.
    EXPECT_EQ(0u, system.GetParticleCount());
    // Playing again while culled stays culled.
    system.Play();
    EXPECT_FALSE(system.IsInManager());
    system.RendererBecameVisible();
    EXPECT_FALSE(system.GetState().m_Culled);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(system.IsInManager());
    EXPECT_GT(system.GetParticleCount(), 0u) << "the elapsed cycle is rebuilt";

    // A stretched-billboard system is never culled when it goes out of view.
    system.GetRenderer()->SetRenderMode(ParticleSystemRenderer::RenderModeStretched);
    // The counterpart of RendererBecameVisible. Here the render mode alone keeps the system from
    // being culled.
    system.RendererBecameInvisible();
    EXPECT_FALSE(system.GetState().m_Culled);
}

TEST_F(ParticleSystemComponent, EachScalingModeTakesItsEmitterAndShapeScale)
{
    // A parent scaled 2 and the system's own scale (3, 1, 1): the hierarchy
    // mode emits at the lossy (6, 2, 2), the local mode at its own scale, the
    // shape mode scales only the shape, by the lossy scale.
    const Vector3f one(1.0f, 1.0f, 1.0f);
    const Vector3f own(3.0f, 1.0f, 1.0f);
    const Vector3f lossy(6.0f, 2.0f, 2.0f);
    // Each mode scales either the emitter or the shape and leaves the other at one, so the lossy
    // scale is not applied twice.
    const struct
    {
        int32_t mode;
        Vector3f emitter;
        Vector3f shape;
    } cases[] = {
        {kParticleScalingHierarchy, lossy, one},
        {kParticleScalingLocal, own, one},
        {kParticleScalingShape, one, lossy},
    };
    ParticleSystem& parent = MakeSystem("Parent");
    TransformOf(parent).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // A new system for each mode, so that no scale worked out for the previous mode can be
        // left in the state.
        ParticleSystem& system = MakeSystem("Scaled");
        TransformOf(system).SetParent(&TransformOf(parent));
        // Set after the parent, so that the local scale is the one wanted whatever reparenting did
        // to it.
        TransformOf(system).SetLocalScale(own);
        system.GetSettings().scalingMode = c.mode;
        // The short step comes after the mode and the transforms are set; the scales compared
        // below are read from the playback state it leaves.
        system.SimulateNow(false, false, 0, 0.1f);
        const ParticlePlaybackState& state = system.GetState();
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FLOAT_EQ(state.m_EmitterScale[axis], c.emitter[axis]);
            EXPECT_FLOAT_EQ(state.m_ShapeScale[axis], c.shape[axis]);
        }
    }
}
