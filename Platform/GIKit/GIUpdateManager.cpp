#include "Platform/GIKit/GIUpdateManager.h"

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Threads/Thread.h"

namespace gikit::Enlighten
{
bool operator==(const UpdateManagerWorkerProperties& a, const UpdateManagerWorkerProperties& b)
{
    // Everything up to the padding.
    return std::memcmp(&a, &b, offsetof(UpdateManagerWorkerProperties, m_Padding)) == 0;
}

bool ExecuteNextTask(CpuWorker* worker, uint64_t threadIndex)
{
    if (worker == nullptr)
        return false;
    ParallelJob* job = worker->m_Job.load(std::memory_order_acquire);
    if (job == nullptr)
        return false;
    size_t item = job->m_Next.fetch_add(1, std::memory_order_relaxed);
    if (item >= job->m_Count)
        return false;
    job->m_Run(job->m_UserData, item, threadIndex);
    return true;
}

CpuWorker::CpuWorker(const UpdateManagerProperties& properties)
    : m_Properties(properties), m_MaxQueuedUpdates(m_WorkerProperties.m_MaxQueuedUpdates)
{
}

void CpuWorker::RunParallel(ParallelJob& job)
{
    job.m_Next.store(0, std::memory_order_relaxed);
    m_Job.store(&job, std::memory_order_release);
    IThreadGroup* group = m_Properties.m_ThreadGroup;
    int threadCount = group != nullptr ? group->GetThreadCount() : 0;
    if (m_GroupStarted && threadCount > 0)
    {
        std::vector<TaskDescriptor> tasks(static_cast<size_t>(threadCount));
        for (int i = 0; i < threadCount; ++i)
            tasks[static_cast<size_t>(i)] = {this, m_Properties.m_Limiter, static_cast<uint64_t>(i)};
        group->RunTasks(tasks.data());
        // A limiter may have stopped the threads early: what they left is
        // finished here, so the job is always complete on return.
    }
    while (ExecuteNextTask(this, 0))
    {
    }
    m_Job.store(nullptr, std::memory_order_release);
}

void CpuWorker::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    if (!(properties.m_UpdateWeight > 0.0f))
        return;
    if (properties == m_WorkerProperties)
        return;
    m_WorkerProperties = properties;
    int32_t limit = properties.m_MaxQueuedUpdates > 0 ? properties.m_MaxQueuedUpdates : 1;
    m_MaxQueuedUpdates.store(limit, std::memory_order_release);
    MarkAllDirty();
}

void CpuWorker::Update()
{
    m_UpdatesRun.fetch_add(1, std::memory_order_acq_rel);
}

namespace
{
class UpdateCommand : public Command
{
public:
    explicit UpdateCommand(std::atomic<int32_t>* queued) : m_Queued(queued) {}
    void Execute(CpuWorker& worker) override
    {
        worker.Update();
        m_Queued->fetch_sub(1, std::memory_order_acq_rel);
    }

private:
    std::atomic<int32_t>* m_Queued;
};

void SetWorkerPropertiesOnWorker(CpuWorker& worker, const UpdateManagerWorkerProperties& properties)
{
    worker.SetWorkerProperties(properties);
}
void SetUpdateCountOnWorker(CpuWorker& worker, const int32_t& count) { worker.SetUpdateCount(count); }
void MarkAllDirtyOnWorker(CpuWorker& worker, const int32_t&) { worker.MarkAllDirty(); }
} // namespace

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_Worker(properties)
{
    m_Thread = new Thread();
    m_Thread->SetName("GIUpdateWorker");
    m_Thread->Run(&MultithreadCpuUpdateManager::WorkerMain, this);
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    ShutdownWorker();
}

void* MultithreadCpuUpdateManager::WorkerMain(void* userData)
{
    static_cast<MultithreadCpuUpdateManager*>(userData)->RunWorker();
    return nullptr;
}

void MultithreadCpuUpdateManager::RunWorker()
{
    IThreadGroup* group = m_Worker.m_Properties.m_ThreadGroup;
    if (group != nullptr)
    {
        group->StartThreads();
        m_Worker.m_GroupStarted = true;
    }
    for (;;)
    {
        std::unique_ptr<Command> command;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Wake.wait(lock, [this] { return !m_Queue.empty() || m_Quit; });
            if (m_Queue.empty())
                break;
            command = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        command->Execute(m_Worker);
        command.reset();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Executed;
        }
        m_Drained.notify_all();
    }
    if (group != nullptr)
    {
        group->StopThreads();
        m_Worker.m_GroupStarted = false;
    }
}

void MultithreadCpuUpdateManager::EnqueueCommand(std::unique_ptr<Command> command)
{
    if (command == nullptr)
        return;
    if (!IsThreaded())
    {
        command->Execute(m_Worker);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.push_back(std::move(command));
        ++m_Enqueued;
    }
    m_Wake.notify_one();
}

void MultithreadCpuUpdateManager::FlushCommands()
{
    if (!IsThreaded())
        return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Drained.wait(lock, [this] { return m_Executed == m_Enqueued; });
}

void MultithreadCpuUpdateManager::ShutdownWorker()
{
    if (!IsThreaded())
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Wake.notify_one();
    m_Thread->WaitForExit();
    delete m_Thread;
    m_Thread = nullptr;
}

bool MultithreadCpuUpdateManager::IsBusy() const
{
    return m_QueuedUpdates.load(std::memory_order_acquire) >= m_Worker.GetMaxQueuedUpdates();
}

void MultithreadCpuUpdateManager::EnqueueUpdate()
{
    if (IsBusy())
        return;
    if (!IsThreaded())
    {
        m_Worker.Update();
        return;
    }
    m_QueuedUpdates.fetch_add(1, std::memory_order_acq_rel);
    EnqueueCommand(std::make_unique<UpdateCommand>(&m_QueuedUpdates));
}

void MultithreadCpuUpdateManager::EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<UpdateManagerWorkerProperties>>(
        &SetWorkerPropertiesOnWorker, properties));
}

void MultithreadCpuUpdateManager::EnqueueSetUpdateCount(int32_t count)
{
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<int32_t>>(&SetUpdateCountOnWorker, count));
}

void MultithreadCpuUpdateManager::EnqueueMarkAllDirty()
{
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<int32_t>>(&MarkAllDirtyOnWorker, 0));
}
} // namespace gikit::Enlighten
