// The object model with the test player class registered before the
// registry is built.
#include "Runtime/Animation/tests/BindingTestSupport.h"
#include "Runtime/Animation/tests/ClipTestSupport.h"
#include "Runtime/Animation/tests/DirectorTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

// The log is created on the first call, so it can be used from another file's static
// initialisation too. It is one log for the whole program, and entries stay until a caller removes
// them.
std::vector<std::string>& DirectorTestLog()
{
    static std::vector<std::string> log;
    return log;
}

std::vector<std::string>& MotionUserLog()
{
    static std::vector<std::string> log;
    return log;
}

namespace
{
void RecordMotionMessage(Object* receiver, int32_t messageID, MessageData&)
{
    // The cast is unchecked. It holds because the handler is registered for this class alone, in
    // InitializeClass below.
    RecordingMotionUser* user = static_cast<RecordingMotionUser*>(receiver);
    // An entry is the message's name, a space and the receiver's name, so tests can compare both
    // the kind and the order of notifications.
    MotionUserLog().push_back(std::string(GetMessageHandler()->MessageIDToName(messageID)) + " " +
                              user->GetName());
    // Clearing the user list from inside a notification lets a test change the list while it is
    // being walked. The entry is logged first, so the message is recorded either way.
    if (user->clearOnMessage != nullptr)
        user->clearOnMessage->GetUsers().Clear();
}
} // namespace

void RecordingMotionUser::RegisterClass()
{
    RegisterObjectClass(kClassID, NamedObject::kClassID, "RecordingMotionUser", sizeof(RecordingMotionUser),
                        &ProduceObjectOfClass<RecordingMotionUser>, false);
}

void RecordingMotionUser::InitializeClass()
{
    // The four messages share one handler, which tells them apart by the id it receives. Each
    // registration takes the parameter kind from its own message.
    RegisterMessageHandler(kClassID, kOnDidModifyMotion, &RecordMotionMessage,
                           kOnDidModifyMotion.parameterKind);
    RegisterMessageHandler(kClassID, kOnDidDeleteMotion, &RecordMotionMessage,
                           kOnDidDeleteMotion.parameterKind);
    RegisterMessageHandler(kClassID, kOnDidModifyAvatar, &RecordMotionMessage,
                           kOnDidModifyAvatar.parameterKind);
    RegisterMessageHandler(kClassID, kOnDidModifyAnimatorController, &RecordMotionMessage,
                           kOnDidModifyAnimatorController.parameterKind);
}

void AnimatedProbe::RegisterClass()
{
    RegisterObjectClass(kClassID, Component::kClassID, "AnimatedProbe", sizeof(AnimatedProbe),
                        &ProduceObjectOfClass<AnimatedProbe>, false);
}

void CulledProbe::RegisterClass()
{
    // The base must be known before a class names it as its parent, and this callback may run
    // before the base's own.
    RegisterBaseClassIfNeeded(25);
    RegisterObjectClass(kClassID, 25, "CulledProbe", sizeof(CulledProbe), &ProduceObjectOfClass<CulledProbe>,
                        false);
}

void AnimatedProbeVariant::RegisterClass()
{
    // AnimatedProbe also has a callback of its own, so whichever of the two runs first registers
    // it.
    RegisterBaseClassIfNeeded(AnimatedProbe::kClassID);
    RegisterObjectClass(kClassID, AnimatedProbe::kClassID, "AnimatedProbeVariant",
                        sizeof(AnimatedProbeVariant), &ProduceObjectOfClass<AnimatedProbeVariant>, false);
}

void WideProbe::RegisterClass()
{
    RegisterObjectClass(kClassID, Component::kClassID, "WideProbe", sizeof(WideProbe),
                        &ProduceObjectOfClass<WideProbe>, false);
}

namespace
{
void RegisterRecordingPlayerClass()
{
    RegisterBaseClassIfNeeded(DirectorPlayer::kClassID);
    RegisterObjectClass(RecordingDirectorPlayer::kClassID, DirectorPlayer::kClassID,
                        "RecordingDirectorPlayer", sizeof(RecordingDirectorPlayer),
                        &ProduceObjectOfClass<RecordingDirectorPlayer>, false);
}

class AnimationTestEnvironment : public ObjectModelTestEnvironment
{
protected:
    void RegisterTestClasses() override
    {
        // This stores callbacks under the class id; the registrations themselves happen when those
        // callbacks are called.
        RegisterClassCallbacks(RecordingDirectorPlayer::kClassID, &RegisterRecordingPlayerClass, nullptr,
                               nullptr, nullptr);
        // The one class here with an initialise callback, since it is the one that registers
        // message handlers.
        RegisterClassCallbacks(RecordingMotionUser::kClassID, &RecordingMotionUser::RegisterClass,
                               &RecordingMotionUser::InitializeClass, nullptr, nullptr);
        RegisterClassCallbacks(AnimatedProbe::kClassID, &AnimatedProbe::RegisterClass, nullptr, nullptr,
                               nullptr);
        RegisterClassCallbacks(CulledProbe::kClassID, &CulledProbe::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(AnimatedProbeVariant::kClassID, &AnimatedProbeVariant::RegisterClass, nullptr,
                               nullptr, nullptr);
        RegisterClassCallbacks(WideProbe::kClassID, &WideProbe::RegisterClass, nullptr, nullptr, nullptr);
    }
};

// Nothing reads the variable. Its initialiser does the work, adding the environment during static
// initialisation, before the tests run. GoogleTest takes ownership of the object, so it is not
// deleted here.
[[maybe_unused]] testing::Environment* const s_Environment =
    testing::AddGlobalTestEnvironment(new AnimationTestEnvironment);
} // namespace
