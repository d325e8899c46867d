// A fresh process that registers an audio filter class (which the engine's
// class list does not carry yet) before the class registry is initialised.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Testing/TestSupport.h"

namespace
{
constexpr int kAudioFilterClassID = 164;

// Runs as a class callback, not directly from main. The base class is registered first because the
// filter names it as its parent.
void RegisterAudioFilter()
{
    RegisterBaseClassIfNeeded(8);
    RegisterObjectClass(kAudioFilterClassID, 8, "AudioLowPassFilter", 0, nullptr, false);
}
} // namespace

TEST(ComponentRequirementRegistration, AudioFilterNeedsAListenerOrASource)
{
    GameObject* gameObject = static_cast<GameObject*>(
        ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    gameObject->Reset();
    gameObject->SetName("Speaker");
    AddComponentList addList(kMemTempAlloc);
    AddComponentList pending(kMemTempAlloc);
    // Starts with other text to show that the message replaces it instead of being appended.
    EngineString error("previous text");
    EXPECT_FALSE(CheckAddComponent(*gameObject, kAudioFilterClassID, nullptr, addList, pending, &error));
    EXPECT_STREQ(error.c_str(), "Adding component failed. Add required component of type 'AudioListener' or "
                                "'AudioSource' to the game object 'Speaker' first.");
    // A refused component must leave nothing queued for adding.
    EXPECT_TRUE(addList.empty());
    DestroyObjectImmediate(gameObject, 0);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    OrvexTestRuntimeInitialize();
    // Hands over the callback before the registry is initialised, so that the filter class is
    // known by the time the registry is built.
    RegisterClassCallbacks(kAudioFilterClassID, &RegisterAudioFilter, nullptr, nullptr, nullptr);
    InitNativeClassRegistrations();
    InitializeClassRegistry();
    CreateMessageHandler();
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    // Comes after the class callbacks have run, so that the tables can take in what those
    // registered.
    BuildMessageHandlerTables();
    // The result is held back so that the clean-up below still runs when tests fail.
    const int result = RUN_ALL_TESTS();
    RunClassCleanupCallbacks();
    DestroyMessageHandler();
    OrvexTestRuntimeCleanup();
    return result;
}
