#include "Runtime/Physics/Physics2D/tests/Physics2DTestSupport.h"

#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/ObjectModelTestEnvironment.h"

namespace
{
// The program has no generated module list (it builds above every module):
// the module registers itself, as that list does, before the object model
// starts up.
const bool s_ModuleInstalled = (SetModuleRegistrations(&RegisterPhysics2DModule), true);
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

Physics2DSettings& ProduceSettings()
{
    Physics2DSettings* settings = static_cast<Physics2DSettings*>(
        ProduceObject(Physics2DSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    settings->Reset();
    return *settings;
}
} // namespace

Physics2DTest::Physics2DTest()
    : settings(ProduceSettings()),
      m_PreviousSettings(GetGameManagerTable().managers[kPhysics2DSettingsSlot]),
      m_PreviousTime(GetGameManagerTable().managers[kTimeManagerSlot]),
      m_Time(AllocateInstanceID(ProduceObjectOfClass<TimeManager>(kMemBaseObject, kCreationModeRegister)))
{
    m_Time->Reset();
    GetGameManagerTable().managers[kPhysics2DSettingsSlot] = &settings;
    GetGameManagerTable().managers[kTimeManagerSlot] = static_cast<GameManager*>(m_Time);
}

Physics2DTest::~Physics2DTest()
{
    // Children (made later) go before their parents, which take them along.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroyObjectImmediate(*it, 0);
    for (Object* asset : m_Assets)
        DestroyObjectImmediate(asset, 0);
    GetGameManagerTable().managers[kPhysics2DSettingsSlot] = m_PreviousSettings;
    GetGameManagerTable().managers[kTimeManagerSlot] = m_PreviousTime;
    // The defaults go back into the solver tuning the colliders read.
    settings.Reset();
    DestroyObjectImmediate(&settings, 0);
    DestroyObjectImmediate(m_Time, 0);
}

GameObject& Physics2DTest::MakeObject(bool active)
{
    GameObject& object = CreateGameObject("collider", "Transform", nullptr);
    m_Objects.push_back(&object);
    if (!active)
        object.SetActive(false);
    return object;
}
