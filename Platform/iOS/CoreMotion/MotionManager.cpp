/*
 * Keeps one process-wide state behind a mutex, with the hardware flags, the last readings and the
 * list of live managers, and lets data out of it in two ways. Accelerometer samples are pushed: a
 * posted sample is copied into a task for the queue of each running manager and handled on that
 * queue's thread. Gyroscope and device motion are pulled: a manager hands out a pointer to the
 * shared reading while its updates are on. Posting takes the state mutex first and a queue's mutex
 * second; handlers run on the worker with neither held.
 */
#include "Platform/iOS/CoreMotion/MotionManager.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ios
{
namespace
{
// Guards the hardware description, the readings and the list of managers:
// samples may be posted from any thread.
// Never destroyed: managers held by statics may end after them.
struct MotionState
{
    std::mutex mutex;
    MotionHardware hardware;
    std::optional<CMGyroData> gyroReading;
    std::optional<CMDeviceMotion> deviceMotionReading;
    std::vector<CMMotionManager*> managers;
};
MotionState& State()
{
    static auto* state = new MotionState();
    return *state;
}
} // namespace

void SetMotionHardware(const MotionHardware& hardware)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().hardware = hardware;
}

MotionHardware GetMotionHardware()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().hardware;
}

// m_Thread is declared last in the class, so the mutex, the conditions and the deque that Run uses
// exist before the thread starts.
NSOperationQueue::NSOperationQueue() : m_Thread([this] { Run(); }) {}

NSOperationQueue::~NSOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Stopping drops no work: Run leaves only when the deque is empty, so tasks still queued
        // run before the join returns.
        m_Stop = true;
    }
    m_Wake.notify_all();
    // Joined with m_Mutex released, because Run needs it to finish. A task must not destroy its
    // own queue, as a thread cannot join itself.
    m_Thread.join();
}

void NSOperationQueue::AddOperation(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Tasks.push_back(std::move(task));
    }
    m_Wake.notify_one();
}

void NSOperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // m_Running stands for the task already taken off the deque; testing the deque alone would
    // return while the last task still runs.
    m_Idle.wait(lock, [this] { return m_Tasks.empty() && !m_Running; });
}

void NSOperationQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Stop || !m_Tasks.empty(); });
        // Awake without a task means m_Stop is set.
        if (m_Tasks.empty())
            return;
        std::function<void()> task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
        m_Running = true;
        // Released during the task, so that it and other threads can add operations meanwhile.
        lock.unlock();
        task();
        lock.lock();
        m_Running = false;
        if (m_Tasks.empty())
            m_Idle.notify_all();
    }
}

CMMotionManager::CMMotionManager()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().managers.push_back(this);
}

CMMotionManager::~CMMotionManager()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().managers.erase(std::remove(State().managers.begin(), State().managers.end(), this),
                           State().managers.end());
}

bool CMMotionManager::IsAccelerometerAvailable() const
{
    return GetMotionHardware().accelerometer;
}
bool CMMotionManager::IsGyroAvailable() const
{
    return GetMotionHardware().gyro;
}
bool CMMotionManager::IsDeviceMotionAvailable() const
{
    return GetMotionHardware().deviceMotion;
}

void CMMotionManager::StartAccelerometerUpdates(NSOperationQueue* queue, CMAccelerometerHandler handler)
{
    // Tested before locking: IsAccelerometerAvailable takes the same non-recursive mutex and would
    // deadlock below the lock_guard. A refused start leaves an earlier one in force.
    if (!IsAccelerometerAvailable() || queue == nullptr)
        return;
    std::lock_guard<std::mutex> lock(State().mutex);
    m_AccelerometerQueue = queue;
    m_AccelerometerHandler = std::move(handler);
}

void CMMotionManager::StopAccelerometerUpdates()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    // A null queue is what marks the updates as stopped. Tasks already queued hold their own copy
    // of the handler and still run.
    m_AccelerometerQueue = nullptr;
    m_AccelerometerHandler = nullptr;
}

bool CMMotionManager::IsAccelerometerActive() const
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return m_AccelerometerQueue != nullptr;
}

const CMGyroData* CMMotionManager::GyroData() const
{
    std::lock_guard<std::mutex> lock(State().mutex);
    // Points at the shared record, not at a copy, so a later SetGyroReading shows through a
    // pointer obtained earlier.
    return m_GyroActive && State().gyroReading ? &*State().gyroReading : nullptr;
}

const CMDeviceMotion* CMMotionManager::DeviceMotion() const
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return m_DeviceMotionActive && State().deviceMotionReading ? &*State().deviceMotionReading : nullptr;
}

void PostAccelerometerSample(double x, double y, double z, double timestamp)
{
    CMAccelerometerData data;
    data.acceleration = CMAcceleration{x, y, z};
    data.timestamp = timestamp;
    std::lock_guard<std::mutex> lock(State().mutex);
    for (CMMotionManager* manager : State().managers)
    {
        if (manager->m_AccelerometerQueue == nullptr)
            continue;
        // The task owns copies of handler and sample, so the worker does not touch the manager,
        // which may be stopped or gone by then.
        CMAccelerometerHandler handler = manager->m_AccelerometerHandler;
        manager->m_AccelerometerQueue->AddOperation([handler, data] { handler(data); });
    }
}

void WaitForAccelerometerQueues()
{
    // The queues are gathered under the lock but waited for without it: a handler that calls
    // StopAccelerometerUpdates needs the state mutex and could otherwise never finish.
    std::vector<NSOperationQueue*> queues;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        for (CMMotionManager* manager : State().managers)
            if (manager->m_AccelerometerQueue != nullptr)
                queues.push_back(manager->m_AccelerometerQueue);
    }
    for (NSOperationQueue* queue : queues)
        queue->WaitUntilAllOperationsAreFinished();
}

void SetGyroReading(const CMGyroData& reading)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().gyroReading = reading;
}

void SetDeviceMotionReading(const CMDeviceMotion& reading)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().deviceMotionReading = reading;
}

void ClearMotionReadings()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().gyroReading.reset();
    State().deviceMotionReading.reset();
}

int GetMotionManagerCount()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return static_cast<int>(State().managers.size());
}

CMMotionManager* GetFirstMotionManager()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().managers.empty() ? nullptr : State().managers.front();
}
} // namespace ios
