#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ios
{
// The motion sensors of the device: an accelerometer whose samples arrive on
// an operation queue's own thread, and a gyroscope and fused device motion
// that are read when asked. The scenario decides which sensors the device has
// and feeds the readings.
//
// Managers are created and driven on the main thread; samples are posted
// from any thread and run on the queue given with the handler.

struct CMAcceleration
{
    double x = 0.0, y = 0.0, z = 0.0;
};
struct CMRotationRate
{
    double x = 0.0, y = 0.0, z = 0.0;
};
struct CMQuaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct CMAccelerometerData
{
    CMAcceleration acceleration;
    double timestamp = 0.0;
};

struct CMGyroData
{
    CMRotationRate rotationRate;
};

struct CMDeviceMotion
{
    CMQuaternion attitude;
    CMRotationRate rotationRate;
    CMAcceleration userAcceleration;
    CMAcceleration gravity;
};

// Which sensors the device has (all by default).
struct MotionHardware
{
    bool accelerometer = true;
    bool gyro = true;
    bool deviceMotion = true;
};
void SetMotionHardware(const MotionHardware& hardware);
MotionHardware GetMotionHardware();

// A queue of tasks run one after the other on a thread of its own.
class NSOperationQueue
{
public:
    NSOperationQueue();
    ~NSOperationQueue();
    NSOperationQueue(const NSOperationQueue&) = delete;
    NSOperationQueue& operator=(const NSOperationQueue&) = delete;

    void AddOperation(std::function<void()> task);
    // Returns once every task added before the call has run.
    void WaitUntilAllOperationsAreFinished();

private:
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<std::function<void()>> m_Tasks;
    bool m_Running = false;
    bool m_Stop = false;
    std::thread m_Thread;
};

using CMAccelerometerHandler = std::function<void(const CMAccelerometerData&)>;

class CMMotionManager
{
public:
    CMMotionManager();
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool IsAccelerometerAvailable() const;
    bool IsGyroAvailable() const;
    bool IsDeviceMotionAvailable() const;

    void StartAccelerometerUpdates(NSOperationQueue* queue, CMAccelerometerHandler handler);
    void StopAccelerometerUpdates();
    bool IsAccelerometerActive() const;
    void SetAccelerometerUpdateInterval(double seconds) { m_AccelerometerInterval = seconds; }
    double AccelerometerUpdateInterval() const { return m_AccelerometerInterval; }

    void StartGyroUpdates() { m_GyroActive = IsGyroAvailable(); }
    void StopGyroUpdates() { m_GyroActive = false; }
    bool IsGyroActive() const { return m_GyroActive; }
    void SetGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    double GyroUpdateInterval() const { return m_GyroInterval; }

    void StartDeviceMotionUpdates() { m_DeviceMotionActive = IsDeviceMotionAvailable(); }
    void StopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
    bool IsDeviceMotionActive() const { return m_DeviceMotionActive; }
    void SetDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }
    double DeviceMotionUpdateInterval() const { return m_DeviceMotionInterval; }

    // The latest readings; null while the updates are off or before a reading.
    const CMGyroData* GyroData() const;
    const CMDeviceMotion* DeviceMotion() const;

private:
    friend void PostAccelerometerSample(double, double, double, double);
    friend void WaitForAccelerometerQueues();

    NSOperationQueue* m_AccelerometerQueue = nullptr;
    CMAccelerometerHandler m_AccelerometerHandler;
    double m_AccelerometerInterval = 0.0;
    double m_GyroInterval = 0.0;
    double m_DeviceMotionInterval = 0.0;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
};

// Scenario feeds. A sample goes to the handler of every manager whose
// accelerometer runs, on that manager's queue.
void PostAccelerometerSample(double x, double y, double z, double timestamp);
void SetGyroReading(const CMGyroData& reading);
void SetDeviceMotionReading(const CMDeviceMotion& reading);
// Returns once every sample posted so far has been handled.
void WaitForAccelerometerQueues();
// Back to no readings at all.
void ClearMotionReadings();
// Managers alive now (a sensor controller creates one).
int GetMotionManagerCount();
// The first live manager, null when none.
CMMotionManager* GetFirstMotionManager();
} // namespace ios
