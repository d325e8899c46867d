/*
 * Parent and child particle systems are driven through the two halves of sub-emission: recording
 * and replay. A child's instance ID goes into `m_SubEmitters`, `PrepareSubEmitterInfos` turns the
 * filled entries into lists per kind in the parent's playback state, and births, collisions and
 * deaths append a `SubEmitterEvent` that names a child by kind and slot. `PostUpdate` then emits
 * the recorded events into the children and empties the buffer. Some tests call these steps one by
 * one, others inject events by hand or let `Simulate` emit without the buffer. The particle data
 * is fixed so that expected counts and positions can be worked out on paper.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"

namespace
{
class SubEmitters : public ParticleSystemFixture
{
protected:
    // A child that emits only `burst` particles at time 0 (and `rate` per second).
    ParticleSystem& MakeChild(const char* name, float rate, uint16_t burst, bool active = true)
    {
        ParticleSystem& child = MakeSystem(name, active);
        EmissionModule& emission = child.GetEmissionModule();
        SetConstant(emission.rate, rate);
        // The count decides whether entry 0 takes part. With `burst` 0 the entry is still written
        // below, but no burst is active.
        emission.m_BurstCount = burst > 0 ? 1 : 0;
        emission.m_BurstTimes[0] = 0.0f;
        emission.m_BurstMinCounts[0] = burst;
        emission.m_BurstMaxCounts[0] = burst;
        // A lifetime of 1 s makes an age in hundredths of a second equal to the lifetime
        // percentage. With speed 0 and no shape, a child particle stays exactly where its event
        // put it.
        SetConstant(child.GetInitialModule().startLifetime, 1.0f);
        SetConstant(child.GetInitialModule().startSpeed, 0.0f);
        child.GetShapeModule().SetEnabled(false);
        return child;
    }

    // One parent particle at `position`, of lifetime 1 s and `age` seconds old.
    static void OneParticle(ParticleArrays& particles, float age,
                            const Vector3f& position = Vector3f(0, 0, 0))
    {
        // `Resize` comes first because the writes below need element 0 to exist.
        particles.Resize(1);
        particles.m_Position[0] = position;
        particles.m_Velocity[0] = Vector3f(0.0f, 0.0f, 2.0f);
        particles.m_AnimatedVelocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
        particles.m_Size[0] = 1.0f;
        // Age is stored as a percentage of the lifetime, and the lifetime as its inverse: 0.9 s of
        // 1 s gives 90.
        particles.m_LifetimePercent[0] = age * 100.0f;
        particles.m_InvStartLifetime[0] = 1.0f;
        particles.m_RandomSeed[0] = 9;
        particles.m_Color[0] = ColorRGBA32(255, 255, 255, 255);
        particles.m_Rotation[0] = 0.0f;
        // Runs over as many accumulators as the arrays were set up for, so
        // `SetEmitAccumulatorCount` has to come before this helper. Without accumulators the loop
        // does nothing.
        for (int k = 0; k < particles.m_EmitAccumulatorCount; ++k)
            particles.m_EmitAccumulators[k][0] = 0.0f;
    }

    static SubEmitterEvent Event(int kind, int slot, int count, float age = 0.0f)
    {
        // Value-initialised, so fields not set below, such as `time`, are zero.
        SubEmitterEvent event{};
        event.position = Vector3f(1.0f, 2.0f, 3.0f);
        event.velocity = Vector3f(0.0f, 0.0f, 4.0f);
        event.kind = kind;
        event.slot = slot;
        event.count = count;
        event.step = 0.02f;
        event.age = age;
        return event;
    }
};
} // namespace

TEST_F(SubEmitters, BirthChildrenEmitFromTheirDelayForTheirDuration)
{
    struct Case
    {
        const char* name;
        float delay;
        bool looping;
        float length;
        float parentAge;
        bool emits;
    };
    // A child emits while the parent's age minus the delay lies within the child's duration. 0.9 -
    // 0.1 = 0.8 fits a length of 1.0 but not one of 0.5, and 0.3 has not reached a delay of 0.5.
    // The looping child at 0.95 - 0.5 = 0.45 has no end to reach.
    const Case cases[] = {
        {"delay past the parent's life", 2.0f, true, 5.0f, 0.9f, false},
        {"looping child, old parent", 0.5f, true, 1.0f, 0.95f, true},
        {"within a one-second child", 0.1f, false, 1.0f, 0.9f, true},
        {"past a one-second child", 0.1f, false, 0.5f, 0.9f, false},
        {"before the delay", 0.5f, false, 1.0f, 0.3f, false},
    };
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& child = MakeChild("Child", 1000.0f, 0);
    parent.GetSubModule().SetEnabled(true);
    // Entry 1 of the module with entry 0 left empty: the resulting list has one element, so the
    // event's slot is 0 and not the entry's index.
    parent.GetSubModule().m_SubEmitters[1] = PPtr<ParticleSystem>(child.GetInstanceID());
    for (const Case& c : cases)
    {
        ParticlePlaybackSettings& settings = child.GetSettings();
        SetConstant(settings.startDelay, c.delay);
        settings.looping = c.looping;
        settings.lengthInSec = c.length;
        ParticlePlaybackState& state = parent.GetState();
        // The result is 1 on each pass although no `PostUpdate` runs in between, so the call
        // rebuilds the lists instead of adding to them.
        ASSERT_EQ(parent.PrepareSubEmitterInfos(), 1) << c.name;
        ASSERT_EQ(state.m_BirthSubEmitters.size(), 1u);
        // A looping child never runs out, which is expressed as the largest float instead of a
        // separate flag.
        EXPECT_EQ(state.m_BirthSubEmitters[0].duration, c.looping ? FLT_MAX : c.length);
        // Buffering is switched on by hand here, since `PrepareForUpdate` is not called. The
        // events are cleared because the previous case may have left one.
        state.m_BufferEvents = true;
        state.m_EventCapacity = 16;
        state.m_Events.clear();
        ParticleArrays particles;
        // One accumulator for the one birth child; it carries fractions of particles between steps
        // for this parent particle.
        particles.SetEmitAccumulatorCount(1);
        OneParticle(particles, c.parentAge);
        SubModule::UpdateBirth(parent.GetSettings(), state, particles, 0, 1, 0.02f);
        ASSERT_EQ(state.m_Events.size(), c.emits ? 1u : 0u) << c.name;
        if (!c.emits)
            continue;
        const SubEmitterEvent& event = state.m_Events[0];
        EXPECT_EQ(event.kind, SubModule::kBirth);
        EXPECT_EQ(event.slot, 0) << "the only birth child is slot 0";
        // 1000 per second over the step of 0.02 (as a difference of cycle times).
        EXPECT_NEAR(event.count, 20, 1) << c.name;
        // The event's time is on the child's clock, which starts after the delay: 0.95 - 0.5 =
        // 0.45 for the looping case.
        EXPECT_NEAR(event.time, c.parentAge - c.delay, 1e-5f);
        EXPECT_EQ(event.velocity.z, 2.0f);
    }
    // The test sets neither flag itself. A listed child is marked as a sub-emitter and stops
    // emitting on its own, otherwise it would add particles that no event asked for.
    EXPECT_TRUE(child.GetState().m_IsSubEmitter && child.GetState().m_StopEmitting);
    parent.PostUpdate();
    EXPECT_TRUE(parent.GetState().m_BirthSubEmitters.empty());
}

TEST_F(SubEmitters, CollisionAndDeathEmissionsAskForTheFirstTenThousandthOfASecond)
{
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& rateOnly = MakeChild("Rate", 100.0f, 0);
    ParticleSystem& burst = MakeChild("Burst", 0.0f, 5);
    SubModule& sub = parent.GetSubModule();
    sub.SetEnabled(true);
    sub.m_SubEmitters[4] = PPtr<ParticleSystem>(rateOnly.GetInstanceID());
    sub.m_SubEmitters[5] = PPtr<ParticleSystem>(burst.GetInstanceID());
    // One child in two kinds: two infos.
    sub.m_SubEmitters[2] = PPtr<ParticleSystem>(burst.GetInstanceID());
    ParticlePlaybackState& state = parent.GetState();
    // Infos are counted per filled entry and not per system: entry 2 is a collision child, entries
    // 4 and 5 are death children.
    ASSERT_EQ(parent.PrepareSubEmitterInfos(), 3);
    EXPECT_EQ(state.m_CollisionSubEmitters.size(), 1u);
    EXPECT_EQ(state.m_DeathSubEmitters.size(), 2u);
    state.m_BufferEvents = true;
    state.m_EventCapacity = 16;
    ParticleArrays particles;
    OneParticle(particles, 0.5f);
    TriggerCollisionSubEmitters(parent.GetSettings(), state, particles, 0);
    // `count` is the number of live particles and is passed to be lowered: killing the only
    // particle takes it from 1 to 0.
    size_t count = 1;
    KillParticleAndTriggerDeath(parent.GetSettings(), state, particles, 0, count);
    EXPECT_EQ(count, 0u);
    // The rate-only child yields 100 x 1e-4 of a particle: nothing.
    ASSERT_EQ(state.m_Events.size(), 2u);
    for (const SubEmitterEvent& event : state.m_Events)
    {
        // The burst at time 0 falls inside the short window, so it is emitted in full.
        EXPECT_EQ(event.count, 5);
        EXPECT_EQ(event.time, 1e-4f);
        EXPECT_EQ(event.step, 1e-4f);
    }
    EXPECT_EQ(state.m_Events[0].kind, SubModule::kCollision);
    EXPECT_EQ(state.m_Events[0].slot, 0);
    EXPECT_EQ(state.m_Events[1].kind, SubModule::kDeath);
    // Slots follow the order of the module's entries. The rate-only child keeps slot 0 of the
    // death list although it produced no event, so the burst child is slot 1.
    EXPECT_EQ(state.m_Events[1].slot, 1);

    // A full buffer drops what follows.
    state.m_EventCapacity = 2;
    // The particle was killed above, so it is set up again. Two events already fill the capacity
    // of 2, and the new collision adds none.
    OneParticle(particles, 0.5f);
    TriggerCollisionSubEmitters(parent.GetSettings(), state, particles, 0);
    EXPECT_EQ(state.m_Events.size(), 2u);

    // Post-update: each event into its child's storage.
    parent.PostUpdate();
    // The two recorded events of 5 particles each make 10; the dropped third would have made 15.
    EXPECT_EQ(burst.GetParticleCount(), 10u);
    EXPECT_EQ(rateOnly.GetParticleCount(), 0u);
    // Receiving particles is enough to register the child and start it; the test never plays it.
    EXPECT_TRUE(burst.IsInManager());
    EXPECT_TRUE(burst.IsPlaying());
    EXPECT_TRUE(parent.GetState().m_Events.empty());
}

TEST_F(SubEmitters, TheEventBufferHoldsTheEstimatePerChildUpTo1024)
{
    struct Case
    {
        int children;
        size_t capacity;
    };
    // 495 particles and no step within the frame at double speed: an
    // estimate of 500.
    const Case cases[] = {{1, 500u}, {2, 1000u}, {3, 1024u}};
    // The capacity is the estimate times the number of children, cut off at 1024: 3 x 500 = 1500
    // becomes 1024.
    for (const Case& c : cases)
    {
        ParticleSystem& parent = MakeSystem("Parent");
        parent.GetSettings().speed = 2.0f;
        SubModule& sub = parent.GetSubModule();
        sub.SetEnabled(true);
        // Entries 0, 2 and 4 put one child in each kind, so the product counts the children of all
        // kinds together.
        for (int k = 0; k < c.children; ++k)
            sub.m_SubEmitters[2 * k] = PPtr<ParticleSystem>(MakeChild("Child", 0.0f, 1).GetInstanceID());
        parent.GetParticles().Resize(495);
        EXPECT_EQ(parent.EstimateSubEmitterEventsPerParticle(false, 0.02f), 500u);
        // Has to be set before `PrepareForUpdate`, which sizes the buffer for the frame about to
        // run.
        parent.GetState().m_BufferEvents = true;
        parent.PrepareForUpdate(0.02f, false);
        EXPECT_EQ(parent.GetState().m_EventCapacity, c.capacity) << c.children;
        parent.Clear();
        parent.PostUpdate();
        // The capacity lasts for one frame only; `PostUpdate` takes it back to zero.
        EXPECT_EQ(parent.GetState().m_EventCapacity, 0u);
    }
    // No step fits: no estimate.
    ParticleSystem& still = MakeSystem("Still");
    EXPECT_EQ(still.EstimateSubEmitterEventsPerParticle(false, 0.0f), 0u);
    // Two fixed steps of 0.02 emitting 20 each after 10 particles: 30 + 50,
    // their running sums 30 + 80, plus 5; the system's own emission state
    // is untouched.
    SetConstant(still.GetEmissionModule().rate, 1000.0f);
    still.GetParticles().Resize(10);
    // The estimate plays the emission forward, so it must work on a copy of the fraction left over
    // from earlier steps. Using it up here would change what the real update emits.
    const float carry = still.GetState().m_ToEmitFraction;
    // 10 particles grow to 30 and then 50. The expected sum takes the last count, 50, the last
    // running sum, 30 + 50 = 80, and 5, which makes 135.
    EXPECT_EQ(still.EstimateSubEmitterEventsPerParticle(true, 0.04f), 50u + 80u + 5u);
    EXPECT_EQ(still.GetState().m_ToEmitFraction, carry);
    still.Clear();
}

TEST_F(SubEmitters, EventsBeyondTheListAreSkippedAndOldOnesCatchUpInFixedSteps)
{
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& child = MakeChild("Child", 0.0f, 0);
    SubModule& sub = parent.GetSubModule();
    sub.SetEnabled(true);
    sub.m_SubEmitters[4] = PPtr<ParticleSystem>(child.GetInstanceID());
    ParticlePlaybackState& state = parent.GetState();
    // `PrepareSubEmitterInfos` is not called first: `PostUpdate` finds the children from the
    // module itself. The second event's slot lies past the single death child, the third's birth
    // list is empty, and 7 is no known kind.
    state.m_Events.push_back(Event(SubModule::kDeath, 0, 3, 0.05f));
    state.m_Events.push_back(Event(SubModule::kDeath, 1, 4));
    state.m_Events.push_back(Event(SubModule::kBirth, 0, 4));
    state.m_Events.push_back(Event(7, 0, 4));
    parent.PostUpdate();
    // Only the first names a configured child.
    ASSERT_EQ(child.GetParticleCount(), 3u);
    const ParticleArrays& particles = child.GetParticles();
    // 0.04 s of a 1 s lifetime is 4 percent; the remaining 0.01 s is shorter than a step and is
    // not simulated. The event's velocity of 4 along z is not inherited, or z would be 3.16 by
    // now.
    for (size_t i = 0; i < 3; ++i)
    {
        // Two fixed steps of 0.02 within the event's age of 0.05.
        EXPECT_NEAR(particles.m_LifetimePercent[i], 4.0f, 1e-4f) << i;
        EXPECT_NEAR(particles.m_Position[i].x, 1.0f, 1e-5f);
        EXPECT_NEAR(particles.m_Position[i].z, 3.0f, 1e-5f);
    }
    EXPECT_TRUE(child.IsInManager());
}

TEST_F(SubEmitters, AnInactiveChildTakesTheParticlesButStaysOutOfTheManager)
{
    ParticleSystem& child = MakeChild("Inactive", 0.0f, 0, false);
    SubEmitterEvent event = Event(SubModule::kBirth, 0, 2);
    // The last argument picks the destination: false adds to the child's main particles, true to
    // its side buffer.
    ParticleSystem::EmitFromSubEmitter(child, event, false);
    EXPECT_EQ(child.GetParticleCount(), 2u);
    EXPECT_FALSE(child.IsInManager());
    EXPECT_FALSE(child.IsPlaying());
    // An event with count 0 is accepted and leaves the child as it was.
    SubEmitterEvent none = Event(SubModule::kBirth, 0, 0);
    ParticleSystem::EmitFromSubEmitter(child, none, false);
    EXPECT_EQ(child.GetParticleCount(), 2u);
}

TEST_F(SubEmitters, ALocalChildEmitsAlongTheEventVelocityInItsOwnSpace)
{
    ParticleSystem& child = MakeChild("Local", 0.0f, 0);
    child.GetSettings().moveWithTransform = true;
    // The child is only moved, not turned or scaled, so going into its space subtracts the
    // position: x becomes 1 - 10 = -9 and y stays 2.
    TransformOf(child).SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    SetConstant(child.GetInitialModule().startSpeed, 1.0f);
    SubEmitterEvent event = Event(SubModule::kBirth, 0, 1);
    // Moving along +x in the world: the child's particles start there, in its space.
    event.velocity = Vector3f(3.0f, 0.0f, 0.0f);
    ParticleSystem::EmitFromSubEmitter(child, event, true);
    ASSERT_EQ(child.GetSideParticles().array_size(), 1u);
    const ParticleArrays& side = child.GetSideParticles();
    EXPECT_NEAR(side.m_Position[0].x, -9.0f, 1e-5f);
    EXPECT_NEAR(side.m_Position[0].y, 2.0f, 1e-5f);
    // The event velocity gives only the direction. The speed is the child's own start speed of 1,
    // not the event's 3.
    EXPECT_NEAR(side.m_Velocity[0].x, 1.0f, 1e-5f) << "the shape's forward turned along the event velocity";
    EXPECT_EQ(child.GetParticleCount(), 0u);
}

TEST_F(SubEmitters, ASimulatedParentEmitsItsDeathsAtOnceIntoTheSideBuffer)
{
    ParticleSystem& parent = MakeSystem("Parent");
    // The parent must not emit, or its particle count would not drop to zero below.
    SetConstant(parent.GetEmissionModule().rate, 0.0f);
    ParticleSystem& child = MakeChild("Child", 0.0f, 6);
    SubModule& sub = parent.GetSubModule();
    sub.SetEnabled(true);
    sub.m_SubEmitters[4] = PPtr<ParticleSystem>(child.GetInstanceID());
    // At 0.99 s of a 1 s life, the step of 0.02 takes the particle past its end, so it dies within
    // this one call.
    OneParticle(parent.GetParticles(), 0.99f, Vector3f(0.0f, 5.0f, 0.0f));
    parent.Simulate(false, 0.02f);
    EXPECT_EQ(parent.GetParticleCount(), 0u);
    ASSERT_EQ(child.GetSideParticles().array_size(), 6u);
    EXPECT_NEAR(child.GetSideParticles().m_Position[0].y, 5.0f, 0.05f);
    EXPECT_TRUE(child.IsInManager()) << "its first particles bring it into the manager";
    // Buffering was not switched on, so the death goes straight to the child and nothing is
    // recorded.
    EXPECT_TRUE(parent.GetState().m_Events.empty());
}

TEST_F(SubEmitters, TheFastForwardWindowCoversTheChildrensLifetimes)
{
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& child = MakeChild("Child", 0.0f, 1);
    ParticleSystem& grandchild = MakeChild("Grandchild", 0.0f, 1);
    SetConstant(parent.GetInitialModule().startLifetime, 1.0f);
    SetConstant(child.GetInitialModule().startLifetime, 2.0f);
    SetConstant(grandchild.GetInitialModule().startLifetime, 0.5f);
    // Without children the chain is 0 and not the system's own lifetime.
    EXPECT_EQ(parent.GetSubEmitterLifetimeChain(1.0f), 0.0f);
    parent.GetSubModule().m_SubEmitters[4] = PPtr<ParticleSystem>(child.GetInstanceID());
    child.GetSubModule().m_SubEmitters[0] = PPtr<ParticleSystem>(grandchild.GetInstanceID());
    // Back to the top and to itself: neither is entered again.
    grandchild.GetSubModule().m_SubEmitters[2] = PPtr<ParticleSystem>(parent.GetInstanceID());
    // Each system is entered once on the way down. Without that rule these two links would make
    // the walk endless.
    grandchild.GetSubModule().m_SubEmitters[3] = PPtr<ParticleSystem>(grandchild.GetInstanceID());
    // 1 + 2 + 0.5 along parent, child and grandchild. The parent's module has not been enabled
    // yet, so the chain follows the entries alone; the enabled flag matters to
    // `CalculateFastForwardTime` below.
    EXPECT_FLOAT_EQ(parent.GetSubEmitterLifetimeChain(1.0f), 3.5f);

    parent.GetSettings().looping = true;
    float span = 0.0f;
    // For a looping system only the end of the 10 s has to be simulated, as particles born earlier
    // are dead by then. `span` receives that length.
    ASSERT_TRUE(parent.CalculateFastForwardTime(10.0f, span));
    EXPECT_NEAR(span, 1.0f, 0.03f) << "the module is off: the parent's lifetime alone";
    parent.GetSubModule().SetEnabled(true);
    ASSERT_TRUE(parent.CalculateFastForwardTime(10.0f, span));
    EXPECT_NEAR(span, 3.5f, 0.03f);
}

TEST_F(SubEmitters, ASystemListedAsItsOwnChildIsSkippedByTheEventsToo)
{
    struct Case
    {
        const char* name;
        bool selfFirst;
        bool withChild;
        bool childRemovedBeforePostUpdate;
    };
    // Recording and replay must both leave the system itself out when they number the slots. In
    // "self then B", B is slot 0 on both sides; if only one side skipped self, B's events would go
    // to the parent.
    const Case cases[] = {
        {"self then B", true, true, false},
        {"B then self", false, true, false},
        {"self alone", true, false, false},
        {"self then B, B removed", true, true, true},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& parent = MakeSystem("Parent");
        // With no emission of its own, a parent count other than 1 can only come from an event
        // sent to itself.
        SetConstant(parent.GetEmissionModule().rate, 0.0f);
        ParticleSystem& child = MakeChild("B", 1000.0f, 0);
        SubModule& sub = parent.GetSubModule();
        sub.SetEnabled(true);
        const PPtr<ParticleSystem> self(parent.GetInstanceID());
        // Instance ID 0 leaves the entry empty. In "self alone" the child still exists but is
        // listed nowhere and must stay without particles.
        const PPtr<ParticleSystem> other(c.withChild ? child.GetInstanceID() : 0);
        sub.m_SubEmitters[0] = c.selfFirst ? self : other;
        sub.m_SubEmitters[1] = c.selfFirst ? other : self;

        // Half way through its life, the particle survives the step, so the events recorded are
        // births.
        OneParticle(parent.GetParticles(), 0.5f);
        parent.GetState().m_BufferEvents = true;
        parent.PrepareForUpdate(0.02f, false);
        parent.Update(false, false, 0, 0.02f);
        // The total is taken from the events instead of a fixed number, so the check below shows
        // that each recorded particle reaches the child, whatever the rounding of the rate gives.
        int32_t recorded = 0;
        for (const SubEmitterEvent& event : parent.GetState().m_Events)
            recorded += event.count;
        // Emptied after recording, so the events name a slot that no longer exists. The only entry
        // left is the system itself, which must not take them.
        if (c.childRemovedBeforePostUpdate)
            sub.m_SubEmitters[c.selfFirst ? 1 : 0] = PPtr<ParticleSystem>();
        parent.PostUpdate();

        EXPECT_EQ(parent.GetParticleCount(), 1u) << c.name;
        if (c.withChild && !c.childRemovedBeforePostUpdate)
        {
            EXPECT_GT(recorded, 0) << c.name;
            EXPECT_EQ(child.GetParticleCount(), static_cast<size_t>(recorded)) << c.name;
        }
        else
            EXPECT_EQ(child.GetParticleCount(), 0u) << c.name;
        // Each case starts without the systems of the one before. The test framework calls
        // `TearDown` once more after the body, so it runs twice in a row after the last case.
        ParticleSystemFixture::TearDown();
    }
}
