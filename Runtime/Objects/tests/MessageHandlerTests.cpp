/*
 * Covers the message table, the per-class callback tables and the masks derived from them. The
 * usual path is to initialize a handler, fill one forwarder per class ID, and let ResolveCallbacks
 * turn those into bits, masks and a new generation number. Queries made afterwards show which
 * class takes which message. Forwarders and masks are also tested alone, without a handler.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Testing/LogCapture.h"

namespace
{
// The bodies are empty because these handlers are registered or compared by address and not run
// for an effect.
void Handle(Object*, int32_t, MessageData&) {}
void HandleOther(Object*, int32_t, MessageData&) {}
void General(Object*, int32_t, MessageData&) {}
// Always declines, so a false from WillHandleMessage on a message whose bit is set must come from
// asking this function.
bool CanHandleNo(Object*, int32_t, MessageData&)
{
    return false;
}

bool HasBit(const MessageHandler& handler, int classID, const MessageIdentifier& message)
{
    return handler.HasMessageCallback(classID, message.messageID);
}
} // namespace

TEST(MessageHandler, MessageIDsFollowTheSortedNames)
{
    struct Case
    {
        const MessageIdentifier& message;
        int32_t id;
    };
    // IDs are positions in the sorted names, so adding or renaming a message shifts the ones after
    // it and these numbers with them. A message outside the table carries -1.
    const Case cases[] = {{kForceRecreateCollider, 0}, {kOnAnimatorIK, 1},
                          {kOnAnimatorMove, 2},        {kOnAnimatorMoveBuiltin, 3},
                          {kOnWillRenderObject, 69},   {kOnDestroyedComponent, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.message.messageID, c.id) << c.message.name;

    MessageHandler& handler = *GetMessageHandler();
    // 70 messages give the IDs 0 to 69, which makes OnWillRenderObject the last one.
    EXPECT_EQ(handler.GetMessageCount(), 70);
    EXPECT_STREQ(handler.MessageIDToName(69), "OnWillRenderObject");
    EXPECT_EQ(handler.MessageIDToParameter(kOnTransformChanged.messageID), kMessageParameterInt);
    EXPECT_EQ(handler.MessageNameToID("OnDestroyedComponent"), -1);
    const MessageIdentifier copy = handler.MessageIDToMessageIdentifier(kOnServerInitialized.messageID);
    EXPECT_STREQ(copy.scriptParameterClassName, "NetworkPlayer");
    EXPECT_EQ(copy.options, ScriptsReceive);
}

TEST(MessageHandler, DeclaredKindMustMatchTheMessageParameter)
{
    MessageHandler handler;
    handler.Initialize();
    MessageForwarders forwarders(kMemTempAlloc);
    // The index of a forwarder is its class ID, so six entries stand for classes 0 to 5.
    forwarders.resize_initialized(6);
    forwarders[2].AddCallback(kOnTransformChanged.messageID, Handle, kMessageParameterInt);
    // Class 4 declares parameter kind 2 for a message whose kind is kMessageParameterInt, 100000.
    // This is the one mismatch in the setup: it is logged and the bit stays off, while classes 2
    // and 5 are unaffected.
    forwarders[4].AddCallback(kOnTransformChanged.messageID, Handle, 2);
    forwarders[5].AddCallback(kOnDidAddComponent.messageID, Handle, 0);

    // Has to exist before ResolveCallbacks, since the mismatch is logged during that call.
    LogCapture capture;
    capture.Expect(
        "The message: OnTransformChanged in the class with classID: 4 uses a parameter type that is "
        "different from the message's parameter type: 2 != 100000.",
        1);
    handler.ResolveCallbacks(forwarders);
    EXPECT_TRUE(HasBit(handler, 2, kOnTransformChanged));
    EXPECT_FALSE(HasBit(handler, 4, kOnTransformChanged));
    EXPECT_TRUE(HasBit(handler, 5, kOnDidAddComponent));
    EXPECT_FALSE(HasBit(handler, 5, kOnTransformChanged));
}

TEST(MessageHandler, GeneralHandlerTakesOnlyScriptMessages)
{
    MessageHandler handler;
    handler.Initialize();
    MessageForwarders forwarders(kMemTempAlloc);
    forwarders.resize_initialized(3);
    forwarders[1].SetGeneralHandler(General, CanHandleNo);
    // Without a can-handle function the general handler accepts whatever its bits allow, which is
    // why class 2 answers true below where class 1 answers false.
    forwarders[2].SetGeneralHandler(General, nullptr);
    handler.ResolveCallbacks(forwarders);

    EXPECT_TRUE(HasBit(handler, 1, kOnBecameVisible));
    EXPECT_FALSE(HasBit(handler, 1, kOnLayersChanged));
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, 1, kOnBecameVisible.messageID)); // the can-handle answer
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, 1, kOnLayersChanged.messageID));
    EXPECT_TRUE(handler.WillHandleMessage(nullptr, 2, kOnBecameVisible.messageID));
}

TEST(MessageHandler, SubclassInheritsAndOverridesBaseCallbacks)
{
    MessageForwarder base;
    base.AddCallback(kOnDidAddComponent.messageID, Handle, kMessageParameterNone);
    base.AddCallback(kOnLayersChanged.messageID, Handle, kMessageParameterNone);
    base.SetGeneralHandler(General, CanHandleNo);

    MessageForwarder derived;
    derived.AddCallback(kOnLayersChanged.messageID, HandleOther, kMessageParameterNone);
    // Comes after the class's own callbacks: what the class already handles is kept, and the base
    // fills in the rest. OnLayersChanged stays with HandleOther and OnDidAddComponent is taken
    // over from the base.
    derived.AddBaseMessages(base);

    EXPECT_EQ(derived.GetCallback(kOnDidAddComponent.messageID), &Handle);
    EXPECT_EQ(derived.GetCallback(kOnLayersChanged.messageID), &HandleOther);
    // Neither forwarder has a callback for this message; the answer comes from the general handler
    // inherited from the base.
    EXPECT_TRUE(derived.HasMessageCallback(kOnBecameVisible));
    // An overridden message takes one entry, not two, so both counts agree.
    EXPECT_EQ(derived.GetEntryCount(), base.GetEntryCount());
}

TEST(MessageHandler, HandleMessageCallsTheClassCallbackElseTheGeneralHandler)
{
    // Static, because lambdas passed as plain function pointers cannot capture locals. They are
    // reset by hand so that a repeated run in the same process starts from zero.
    static int own, general;
    own = general = 0;
    MessageForwarder forwarder;
    forwarder.AddCallback(
        kOnLayersChanged.messageID, [](Object*, int32_t, MessageData&) { ++own; }, 0);
    forwarder.SetGeneralHandler([](Object*, int32_t, MessageData&) { ++general; }, nullptr);
    MessageData data;
    // OnLayersChanged has its own callback, so the general handler is not called for it as well;
    // only the second message reaches that one. Each counter therefore ends at 1.
    forwarder.HandleMessage(nullptr, kOnLayersChanged.messageID, data);
    forwarder.HandleMessage(nullptr, kOnBecameVisible.messageID, data);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(general, 1);
}

TEST(MessageHandler, ClassMasksHoldEveryMessageAClassMayHandle)
{
    MessageHandler handler;
    handler.Initialize();
    MessageForwarders forwarders(kMemTempAlloc);
    forwarders.resize_initialized(4);
    forwarders[1].AddCallback(kOnTransformChanged.messageID, Handle, kMessageParameterInt);
    forwarders[2].SetGeneralHandler(General, CanHandleNo);
    forwarders[3].AddCallback(kOnTransformChanged.messageID, Handle, 2);
    const uint32_t before = handler.GetGeneration();
    {
        LogCapture capture;
        capture.Expect(
            "The message: OnTransformChanged in the class with classID: 3 uses a parameter type that is "
            "different from the message's parameter type: 2 != 100000.",
            1);
        handler.ResolveCallbacks(forwarders);
    }
    // The generation is how a holder of earlier answers can tell that the tables were resolved
    // again.
    const uint32_t resolved = handler.GetGeneration();
    EXPECT_NE(resolved, before);
    EXPECT_NE(resolved, 0u);

    for (int32_t messageID = 0; messageID < handler.GetMessageCount(); ++messageID)
    {
        // Class 0 registered nothing, so its mask rules out every message.
        EXPECT_FALSE(handler.GetClassMessageMask(0).MayContain(messageID)) << messageID;
        // Every bit of the table is in its class's mask.
        for (int classID = 1; classID < 4; ++classID)
        {
            // Checked in one direction only. A mask may hold more than the table does, as class 3
            // shows: its bit is off after the mismatch, yet its mask still has the message.
            if (handler.HasMessageCallback(classID, messageID))
            {
                EXPECT_TRUE(handler.GetClassMessageMask(classID).MayContain(messageID))
                    << classID << " " << messageID;
            }
        }
    }
    EXPECT_TRUE(handler.GetClassMessageMask(1).MayContain(kOnTransformChanged.messageID));
    EXPECT_FALSE(handler.GetClassMessageMask(1).MayContain(kOnLayersChanged.messageID));
    EXPECT_TRUE(handler.GetClassMessageMask(2).MayContain(kOnBecameVisible.messageID));
    EXPECT_FALSE(handler.GetClassMessageMask(2).MayContain(kOnLayersChanged.messageID));
    // A callback whose bit is cleared may still be switched on later, so the
    // mask keeps it.
    EXPECT_TRUE(handler.GetClassMessageMask(3).MayContain(kOnTransformChanged.messageID));

    // Switching a bit leaves the masks and the generation as they were.
    handler.SetMessageCallbackBit(1, kOnTransformChanged.messageID, false);
    // The bit decides what is handled now, while the mask only says what might be, so a false from
    // the mask stays valid however bits are switched.
    EXPECT_FALSE(HasBit(handler, 1, kOnTransformChanged));
    EXPECT_TRUE(handler.GetClassMessageMask(1).MayContain(kOnTransformChanged.messageID));
    EXPECT_EQ(handler.GetGeneration(), resolved);

    {
        // Resolving checks the declared kinds afresh each time, so the same mismatch is logged
        // again.
        LogCapture capture;
        capture.Expect(
            "The message: OnTransformChanged in the class with classID: 3 uses a parameter type that is "
            "different from the message's parameter type: 2 != 100000.",
            1);
        handler.ResolveCallbacks(forwarders);
    }
    // The forwarders have not changed, yet resolving them again gives a new number.
    EXPECT_NE(handler.GetGeneration(), resolved);
    // Another handler has a different number too, so a remembered generation does not match the
    // wrong handler.
    EXPECT_NE(MessageHandler().GetGeneration(), handler.GetGeneration());
}

TEST(MessageHandler, MessageMaskRulesOutOnlyIDsItCovers)
{
    // The mask covers IDs 0 to 127. Inside that range it answers exactly: 3 is set and 4 is not.
    // For 128, 5000 or -1 it has no bit and answers true, because a false would wrongly rule the
    // message out.
    MessageMask mask;
    mask.Set(3);
    mask.Set(100);
    const struct
    {
        int32_t messageID;
        bool mayContain;
    } cases[] = {{3, true},    {100, true}, {4, false},   {0, false},
                 {127, false}, {128, true}, {5000, true}, {-1, true}};
    for (const auto& c : cases)
        EXPECT_EQ(mask.MayContain(c.messageID), c.mayContain) << c.messageID;
    MessageMask other;
    other.Set(4);
    // Merges the other mask into this one, so 4 changes from ruled out to possible.
    mask.Add(other);
    EXPECT_TRUE(mask.MayContain(4));
    mask.Clear();
    EXPECT_FALSE(mask.MayContain(3));
    mask.SetAll();
    EXPECT_TRUE(mask.MayContain(127));
}
