/*
 * Runs a real time manager on a hand-moved clock. The constructor installs the clock before it
 * makes and resets the manager, then fills the slot; the destructor undoes this in reverse. The
 * clock is one variable for all instances, so two at once would disturb each other.
 */
#include "managed/OrvexEngine/tests/TestFrameClock.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

namespace OrvexEngine::testing
{
namespace
{
double s_Now = 0.0;
double FakeNow()
{
    return s_Now;
}
} // namespace

TestFrameClock::TestFrameClock()
{
    s_Now = 1000.0;
    TimeManager::SetRealtimeSource(&FakeNow);
    if (!IsClassRegistered(TimeManager::kClassID))
        TimeManager::RegisterClass();
    m_Time = static_cast<TimeManager*>(
        ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    m_Time->Reset();
    m_Time->ResetTime();
    SetGameManagerInSlot(kTimeManagerSlot, m_Time);
}

TestFrameClock::~TestFrameClock()
{
    // Emptied first, so that the slot does not point at a destroyed manager.
    SetGameManagerInSlot(kTimeManagerSlot, nullptr);
    DestroyObjectImmediate(m_Time, 0);
    TimeManager::SetRealtimeSource(nullptr);
}

void TestFrameClock::Frame(double seconds)
{
    s_Now += seconds;
    m_Time->Update();
}

void TestFrameClock::Advance(double seconds)
{
    s_Now += seconds;
}
} // namespace OrvexEngine::testing
