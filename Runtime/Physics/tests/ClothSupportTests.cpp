// Cloth settings reaching the kit cloth, with their range checks.
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Physics/ClothSupport.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Testing/LogCapture.h"

namespace
{
class ClothSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetPhysicsObject()) << "the class start-up brings the kit up";
        const physicskit::ClothParticle particles[3] = {{physicskit::Vec3{0, 0, 0}, 1.0f},
                                                        {physicskit::Vec3{1, 0, 0}, 1.0f},
                                                        {physicskit::Vec3{0, 1, 0}, 0.0f}};
        m_KitCloth = physicskit::CreateCloth(physicskit::Transform(), particles, 3);
        ASSERT_NE(nullptr, m_KitCloth);
        m_Cloth.SetKitCloth(m_KitCloth);
        dynamic_array<uint16_t> triangles(kMemTempAlloc);
        triangles.assign({0, 1, 2});
        m_Cloth.SetTriangles(triangles);
    }
    void TearDown() override
    {
        if (m_KitCloth != nullptr)
            m_KitCloth->release();
    }
    physicskit::Cloth* m_KitCloth = nullptr;
    Cloth m_Cloth;
};

TEST_F(ClothSettingsTest, ValuesOutOfRangeLogAndUseTheNearestAllowedOne)
{
    struct Case
    {
        const char* name;
        std::function<void(ClothSettings&)> set;
        const char* message;
        std::function<float(const physicskit::Cloth&)> read;
        float used;
    };
    using physicskit::ClothPhase;
    const Case cases[] = {
        {"damping above 1", [](ClothSettings& s) { s.damping = 1.5f; }, "value must be smaller than or equal to 1",
         [](const physicskit::Cloth& c) { return c.getDampingCoefficient().y; }, 1.0f},
        {"solver frequency 0", [](ClothSettings& s) { s.solverFrequency = 0.0f; },
         "value must be greater than or equal to 1",
         [](const physicskit::Cloth& c) { return c.getSolverFrequency(); }, 1.0f},
        {"bending below 0", [](ClothSettings& s) { s.bendingStiffness = -0.5f; },
         "value must be greater than or equal to 0",
         [](const physicskit::Cloth& c) { return c.getStretchConfig(ClothPhase::kBending).stiffness; }, 0.0f},
        {"stretching 0", [](ClothSettings& s) { s.stretchingStiffness = 0.0f; }, "value must be greater than 0",
         [](const physicskit::Cloth& c) { return c.getStretchConfig(ClothPhase::kHorizontal).stiffness; }, 0.0f},
        {"friction above 1", [](ClothSettings& s) { s.friction = 2.0f; }, "value must be smaller than or equal to 1",
         [](const physicskit::Cloth& c) { return c.getFrictionCoefficient(); }, 1.0f},
        {"negative collision mass scale", [](ClothSettings& s) { s.collisionMassScale = -1.0f; },
         "value must be greater than or equal to 0",
         [](const physicskit::Cloth& c) { return c.getCollisionMassScale(); }, 0.0f},
        {"negative sleep threshold", [](ClothSettings& s) { s.sleepThreshold = -1.0f; },
         "value must be greater than or equal to 0",
         [](const physicskit::Cloth& c) { return c.getSleepLinearVelocity(); }, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Cloth.GetSettings() = ClothSettings();
        c.set(m_Cloth.GetSettings());
        LogCapture capture;
        capture.Expect(c.message);
        m_Cloth.ApplySettings();
        EXPECT_EQ(1u, capture.Messages().size());
        EXPECT_EQ(c.used, c.read(*m_KitCloth));
    }
}

TEST_F(ClothSettingsTest, TheKitClothGetsEverySetting)
{
    ClothSettings& settings = m_Cloth.GetSettings();
    settings.bendingStiffness = 0.25f;
    settings.stretchingStiffness = 0.75f;
    settings.useGravity = false;
    settings.inertiaScale = 0.5f;
    settings.useContinuousCollision = true;
    settings.useVirtualParticles = true;
    physicskit::ClothStretchConfig bending;
    bending.stretchLimit = 3.0f;
    m_KitCloth->setStretchConfig(physicskit::ClothPhase::kBending, bending);
    LogCapture capture;
    m_Cloth.ApplySettings();
    EXPECT_TRUE(capture.Messages().empty());

    EXPECT_EQ(0.25f, m_KitCloth->getStretchConfig(physicskit::ClothPhase::kBending).stiffness);
    EXPECT_EQ(3.0f, m_KitCloth->getStretchConfig(physicskit::ClothPhase::kBending).stretchLimit)
        << "the rest of the bending configuration is kept";
    EXPECT_EQ(0.75f, m_KitCloth->getStretchConfig(physicskit::ClothPhase::kVertical).stiffness);
    EXPECT_NE(0u, m_KitCloth->getActorFlags() & physicskit::kActorDisableGravity);
    EXPECT_EQ(0.5f, m_KitCloth->getAngularInertiaScale().z);
    EXPECT_NE(0u, m_KitCloth->getClothFlags() & physicskit::kClothSweptContact);
    EXPECT_EQ(1u, m_KitCloth->getNbVirtualParticles()) << "one per triangle";
    EXPECT_EQ(1u, m_KitCloth->getNbVirtualParticleWeights());

    settings.useVirtualParticles = false;
    m_Cloth.ApplySettings();
    EXPECT_EQ(0u, m_KitCloth->getNbVirtualParticles());
}

TEST_F(ClothSettingsTest, TethersNeedAFixedParticle)
{
    m_Cloth.GetSettings().useTethers = true;
    for (const bool fixed : {false, true})
    {
        m_Cloth.SetHasFixedParticles(fixed);
        m_Cloth.ApplySettings();
        EXPECT_EQ(fixed ? 1.0f : 0.0f, m_KitCloth->getTetherConfig().stiffness) << fixed;
        EXPECT_EQ(1.0f, m_KitCloth->getTetherConfig().stretchLimit);
    }
    m_Cloth.GetSettings().useTethers = false;
    m_Cloth.ApplySettings();
    EXPECT_EQ(0.0f, m_KitCloth->getTetherConfig().stiffness);
}
} // namespace
