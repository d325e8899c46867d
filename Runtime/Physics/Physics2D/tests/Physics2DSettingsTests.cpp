// Physics2DSettings and PhysicsMaterial2D: loading (current and older
// layouts), the consistency clamps, the layer matrix and its look-up.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Strings/EngineString.h"

#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics/Physics2D/tests/Physics2DTestSupport.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Testing/LogCapture.h"

namespace
{
// The stored layout of the settings, version 1 or 2, with what a test sets.
struct StoredSettings
{
    int version = 2;
    Vector2f gravity{0.0f, -9.81f};
    PPtr<PhysicsMaterial2D> material;
    int velocityIterations = 8;
    int positionIterations = 3;
    // Kept in the order of kNames below, so a case picks a tolerance by index: tolerances[5] is
    // stored as m_MinPenetrationForPenalty and tolerances[8] as m_TimeToSleep. Reordering one
    // array without the other would make the cases test the wrong value.
    float tolerances[11] = {1.0f, 0.2f, 8.0f, 100.0f, 360.0f, 0.01f, 0.2f, 0.75f, 0.5f, 0.01f, 2.0f};
    bool hitTriggers = true;
    bool startInColliders = true;
    bool stopsCallbacks = false;
    // The key is data rather than a literal, so that a case can store the flag under its older
    // name.
    const char* stopsCallbacksName = "m_ChangeStopsCallbacks";
    dynamic_array<uint32_t> matrix{kMemTempAlloc};

    // ReadConverting runs this twice, once to build the type tree and once to write the bytes.
    // Both passes must visit the same fields in the same order, or the tree would not describe the
    // bytes.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[11] = {
            "m_VelocityThreshold",    "m_MaxLinearCorrection",        "m_MaxAngularCorrection",
            "m_MaxTranslationSpeed",  "m_MaxRotationSpeed",           "m_MinPenetrationForPenalty",
            "m_BaumgarteScale",       "m_BaumgarteTimeOfImpactScale", "m_TimeToSleep",
            "m_LinearSleepTolerance", "m_AngularSleepTolerance"};
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(material, "m_DefaultMaterial");
        transfer.Transfer(velocityIterations, "m_VelocityIterations");
        transfer.Transfer(positionIterations, "m_PositionIterations");
        for (int i = 0; i < 11; ++i)
            transfer.Transfer(tolerances[i], kNames[i]);
        // The two query flags are the only keys here that depend on the version; a version 1
        // layout must use the old names for the renaming on load to be exercised.
        transfer.Transfer(hitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Transfer(startInColliders,
                          version == 1 ? "m_RaycastsStartInColliders" : "m_QueriesStartInColliders");
        transfer.Transfer(stopsCallbacks, stopsCallbacksName);
        // Pads after the three flags, so that the array starts on an aligned offset.
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

struct StoredMaterial
{
    EngineString name{"stored"};
    float friction = 0.4f;
    float bounciness = 0.0f;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        // The text has a variable length, so padding follows it before the two floats.
        transfer.Align();
        transfer.Transfer(friction, "friction");
        transfer.Transfer(bounciness, "bounciness");
    }
};

using Physics2DSettingsTest = Physics2DTest;

TEST_F(Physics2DSettingsTest, LoadingClampsAndRenamesAsStoredDataAsks)
{
    struct Case
    {
        const char* what;
        // Plain function pointers are enough because the lambdas capture nothing: prepare alters
        // the stored data, and check looks at the loaded object.
        void (*prepare)(StoredSettings&);
        bool (*check)(const Physics2DSettings&);
    };
    const Case cases[] = {
        {"iteration counts 0 and -5 load as 1",
         [](StoredSettings& s) { s.velocityIterations = 0, s.positionIterations = -5; },
         [](const Physics2DSettings& s)
         { return s.GetVelocityIterations() == 1 && s.GetPositionIterations() == 1; }},
        {"minimum penetration 3 becomes 1", [](StoredSettings& s) { s.tolerances[5] = 3.0f; },
         [](const Physics2DSettings& s) { return s.GetMinPenetrationForPenalty() == 1.0f; }},
        {"time to sleep 0 becomes 0.0001", [](StoredSettings& s) { s.tolerances[8] = 0.0f; },
         [](const Physics2DSettings& s) { return s.GetTimeToSleep() == 0.0001f; }},
        {"version 1 queries ignore triggers", [](StoredSettings& s) { s.version = 1, s.hitTriggers = false; },
         [](const Physics2DSettings& s)
         { return !s.GetQueriesHitTriggers() && s.GetQueriesStartInColliders(); }},
        {"the old callback switch name",
         [](StoredSettings& s) { s.stopsCallbacks = true, s.stopsCallbacksName = "m_DeleteStopsCallbacks"; },
         [](const Physics2DSettings& s) { return s.GetChangeStopsCallbacks(); }},
        {"a matrix of 5 words collides layer 31 with everything",
         [](StoredSettings& s) {
             s.matrix.assign({0u, 0u, 0u, 0u, 0u});
         },
         [](const Physics2DSettings& s)
         {
             // Words 2 and 3 were stored as 0, so that pair must stay ignored. Word 31 was not
             // stored: layer 31 must collide even with layer 0, whose own stored word is 0.
             return s.GetLayerCollisionMatrix().size() == 32 && s.GetIgnoreLayerCollision(2, 3) &&
                    !s.GetIgnoreLayerCollision(31, 0) && !s.GetIgnoreLayerCollision(31, 31);
         }},
    };
    for (const Case& c : cases)
    {
        StoredSettings stored;
        // One word for each of the 32 layers with all bits set, so no pair is ignored unless a
        // case replaces the matrix.
        stored.matrix.resize_fill(32, 0xFFFFFFFFu);
        c.prepare(stored);
        // Each case loads into a fresh object, so a value left by one case cannot satisfy the
        // next.
        Physics2DSettings& loaded = MakeObjectOfClass<Physics2DSettings>();
        ReadConverting(loaded, stored, "Physics2DSettings");
        // ReadConverting only transfers the fields, so the consistency step has to be run by hand
        // before the check.
        loaded.CheckConsistency();
        EXPECT_TRUE(c.check(loaded)) << c.what;
    }
}

TEST_F(Physics2DSettingsTest, OutOfRangeLayerIsReportedAndCollides)
{
    LogCapture log;
    // Both calls below must report. 32 is one above the highest layer and -1 one below the lowest,
    // and they are passed in different argument positions so that both arguments are covered.
    log.Expect("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31", 2);
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(32, 0));
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(0, -1));
}

TEST_F(Physics2DSettingsTest, AwakeAfterLoadPushesGravityAndTuning)
{
    // The fixture gave the world the default gravity, so finding (1, 2) there shows that the new
    // value was carried over.
    settings.SetGravity(Vector2f(1.0f, 2.0f));
    settings.SetMinPenetrationForPenalty(0.05f);
    settings.AwakeAfterLoad(0);
    const b2Vec2 gravity = Physics2DWorld::GetWorld()->GetGravity();
    EXPECT_EQ(1.0f, gravity.x);
    EXPECT_EQ(2.0f, gravity.y);
    // The minimum penetration reaches the solver as its linear slop.
    EXPECT_FLOAT_EQ(0.05f, GetPhysics2DSolverTuning().linearSlop);
    // The solver tuning is shared beyond this object, so the defaults are pushed again for the
    // tests that follow.
    settings.Reset();
    settings.AwakeAfterLoad(0);
}

TEST_F(Physics2DSettingsTest, MaterialValuesAreClampedOnLoad)
{
    StoredMaterial stored;
    // One value lies below its range and one above: -1 must come back as 0, and 250000 as 100000.
    stored.friction = -1.0f;
    stored.bounciness = 250000.0f;
    PhysicsMaterial2D& material = MakeObjectOfClass<PhysicsMaterial2D>();
    ReadConverting(material, stored, "PhysicsMaterial2D");
    material.CheckConsistency();
    EXPECT_EQ(0.0f, material.GetFriction());
    EXPECT_EQ(100000.0f, material.GetBounciness());
    EXPECT_STREQ("stored", material.GetName());

    // The material now holds the clamped values 0 and 100000, so the defaults can only come from
    // the reset.
    material.Reset();
    EXPECT_FLOAT_EQ(PhysicsMaterial2D::kDefaultFriction, material.GetFriction());
    EXPECT_EQ(0.0f, material.GetBounciness());
}
} // namespace
