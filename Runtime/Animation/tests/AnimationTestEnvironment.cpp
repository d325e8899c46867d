// The object model with the test player class registered before the
// registry is built.
#include "Runtime/Animation/tests/DirectorTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Testing/ObjectModelTestEnvironment.h"

std::vector<std::string>& DirectorTestLog()
{
    static std::vector<std::string> log;
    return log;
}

namespace
{
void RegisterRecordingPlayerClass()
{
    RegisterBaseClassIfNeeded(DirectorPlayer::kClassID);
    RegisterObjectClass(RecordingDirectorPlayer::kClassID, DirectorPlayer::kClassID, "RecordingDirectorPlayer",
                        sizeof(RecordingDirectorPlayer), &ProduceObjectOfClass<RecordingDirectorPlayer>, false);
}

class AnimationTestEnvironment : public ObjectModelTestEnvironment
{
public:
    void SetUp() override
    {
        InitNativeClassRegistrations();
        RegisterClassCallbacks(RecordingDirectorPlayer::kClassID, &RegisterRecordingPlayerClass, nullptr, nullptr,
                               nullptr);
        InitializeClassRegistry();
        CreateMessageHandler();
        InitializeGameManagerClassIDs();
        RunModuleInitializeCallbacks(GetModuleCallbacks());
        RunClassInitCallbacks();
        RunClassPostInitCallbacks();
        BuildMessageHandlerTables();
    }
};

[[maybe_unused]] testing::Environment* const s_Environment =
    testing::AddGlobalTestEnvironment(new AnimationTestEnvironment);
} // namespace
