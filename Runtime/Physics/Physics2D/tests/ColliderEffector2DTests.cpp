// The effector of a collider's game object: it hears the contacts of the
// colliders marked as used by an effector, keeps those it wants until they
// end, and with a collider mask decides in place of the layer matrix which
// colliders touch them.
#include <gtest/gtest.h>

#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/tests/Physics2DTestSupport.h"

namespace
{
// Carries a single stored field into a collider through the converting read in Platform, which
// leaves the flag true on the box.
struct StoredUsedByEffector
{
    bool usedByEffector = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(usedByEffector, "m_UsedByEffector");
        // Pads the stream after the lone bool, so that what follows starts aligned.
        transfer.Align();
    }
};

class Effector2DTest : public Physics2DTest
{
protected:
    // A static box 4 x 1 at (x, 0), used by the effector of its game object.
    BoxCollider2D& Platform(float x, int layer, TestEffector2D*& effector)
    {
        GameObject& object = MakeNamed("platform");
        object.SetLayer(static_cast<uint32_t>(layer));
        object.GetTransform().SetPosition(Vector3f(x, 0.0f, 0.0f));
        // The effector is added before the collider and handed back through the reference
        // parameter, so the caller can set it up before the first step.
        effector = &Add<TestEffector2D>(object);
        BoxCollider2D& box = Add<BoxCollider2D>(object);
        StoredUsedByEffector stored;
        ReadConverting(box, stored, "BoxCollider2D");
        box.SetSize(Vector2f(4.0f, 1.0f));
        // Comes last so that the fixtures are built with both the flag that was read in and the
        // final size.
        box.RecreateShapes(false, nullptr);
        return box;
    }
    // A dynamic unit box just above the platform at x.
    BoxCollider2D& FallingBox(float x, int layer)
    {
        GameObject& object = MakeNamed("box");
        object.SetLayer(static_cast<uint32_t>(layer));
        // The platform's top is at 0.5 and this box's bottom at 1.2 - 0.5 = 0.7. The gap of 0.2
        // makes the contact begin during the steps, after the test has finished setting up the
        // effector.
        object.GetTransform().SetPosition(Vector3f(x, 1.2f, 0.0f));
        Add<TestBody2D>(object);
        BoxCollider2D& box = Add<BoxCollider2D>(object);
        box.SetSize(Vector2f(1.0f, 1.0f));
        return box;
    }
    static void Teleport(BoxCollider2D& box, float x, float y)
    {
        // Moves the library body directly and sets its angle to 0, while its velocity stays as it
        // was. Contacts follow at the next step, not in this call.
        box.GetBody()->SetTransform(b2Vec2(x, y), 0.0f);
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }
};

TEST_F(Effector2DTest, TheEffectorKeepsTheContactsItWantsUntilTheyEnd)
{
    // A disabled effector still hears the contact begin and still keeps it, but gets neither the
    // added nor the pre-solve call. An enabled one that does not want its contacts is pre-solved
    // all the same and keeps none.
    const struct
    {
        bool keepContacts;
        bool enabled;
        size_t kept;
        bool added;
        bool preSolved;
    } cases[] = {{true, true, 1, true, true}, {false, true, 0, false, true}, {true, false, 1, false, false}};
    // Objects of earlier cases stay in the world, so each case moves 30 units along, well clear of
    // the 4-unit platforms before it.
    float x = 0.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "keep " << c.keepContacts << ", enabled " << c.enabled);
        TestEffector2D* effector = nullptr;
        BoxCollider2D& platform = Platform(x, 0, effector);
        ASSERT_EQ(platform.GetEffector(), effector);
        effector->keepContacts = c.keepContacts;
        effector->SetEnabled(c.enabled);
        BoxCollider2D& box = FallingBox(x, 0);
        Steps(30);
        EXPECT_EQ(effector->begun, 1);
        EXPECT_EQ(effector->lastCollider, &platform);
        EXPECT_EQ(effector->lastOther, &box);
        ASSERT_EQ(effector->GetContacts().size(), c.kept);
        if (c.kept != 0)
        {
            const EffectorContact2D& kept = effector->GetContacts()[0];
            EXPECT_EQ(kept.collider, &platform);
            EXPECT_EQ(kept.otherCollider, &box);
            EXPECT_EQ(kept.body, platform.GetBody());
            EXPECT_EQ(kept.otherBody, box.GetBody());
            // Either collider may end up as fixture A of the library's contact, so the test does
            // not assume a side. It asks that sideA be 1 exactly when the kept fixture is fixture
            // A.
            EXPECT_EQ(kept.fixture == kept.contact->GetFixtureA(), kept.sideA == 1);
        }
        EXPECT_EQ(effector->added, c.added ? 1 : 0);
        // The library pre-solves a touching contact step after step, so the number of calls
        // depends on the landing; just whether there were some is checked.
        EXPECT_EQ(effector->preSolved > 0, c.preSolved);
        EXPECT_GT(box.GetBody()->GetPosition().y, 0.5f) << "the box rests on the platform";

        // The platform ends at x + 2 and the next one will begin at x + 28, so at x + 10 the box
        // touches neither. One step must then end the contact and empty the kept list.
        Teleport(box, x + 10.0f, 5.0f);
        Step();
        EXPECT_TRUE(effector->GetContacts().empty());
        x += 30.0f;
    }
}

TEST_F(Effector2DTest, AColliderMaskDecidesInPlaceOfTheLayerMatrix)
{
    settings.SetIgnoreLayerCollision(3, 5, true);
    const struct
    {
        bool useColliderMask;
        uint32_t colliderMask;
        bool ignoreTheBox;
        bool rests;
    } cases[] = {
        {false, ~0u, false, false},       // the matrix keeps layers 3 and 5 apart
        {true, 1u << 5, false, true},     // the mask admits layer 5
        {true, ~(1u << 5), false, false}, // the mask leaves layer 5 out
        {true, ~0u, true, false},         // the effector ignores the box
    };
    float x = 0.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mask " << c.useColliderMask << " " << c.colliderMask
                                        << ", ignore " << c.ignoreTheBox);
        TestEffector2D* effector = nullptr;
        // Platform on layer 3 and box on layer 5 are kept apart by the matrix in all four cases,
        // so a box that rests can owe it only to the effector's mask.
        Platform(x, 3, effector);
        effector->useColliderMask = c.useColliderMask;
        effector->colliderMask = c.colliderMask;
        BoxCollider2D& box = FallingBox(x, 5);
        // Set before the first step, because the library filters new pairs while stepping; later
        // than that the contact could already exist.
        if (c.ignoreTheBox)
            effector->ignored = &box;
        Steps(30);
        // A resting box has its centre near 1.0, its half height above the platform's top at 0.5.
        // One that was let through has dropped below 0.5 by the end of the 30 steps.
        EXPECT_EQ(box.GetBody()->GetPosition().y > 0.5f, c.rests) << box.GetBody()->GetPosition().y;
        EXPECT_EQ(effector->begun, c.rests ? 1 : 0);
        x += 30.0f;
    }
}

// The collider's answer has to follow the game object's components in both directions. If it kept
// the effector after the destroy, GetEffector would return a pointer to a dead object.
TEST_F(Effector2DTest, AColliderFindsAnEffectorAddedAfterItAndForgetsItWhenItGoes)
{
    GameObject& object = MakeNamed("platform");
    BoxCollider2D& box = Add<BoxCollider2D>(object);
    EXPECT_EQ(box.GetEffector(), nullptr);
    TestEffector2D& effector = Add<TestEffector2D>(object);
    EXPECT_EQ(box.GetEffector(), &effector);
    DestroyObjectImmediate(&effector, 0);
    EXPECT_EQ(box.GetEffector(), nullptr);
}
} // namespace
