#pragma once

#include "Runtime/Foundation/Jobs/JobSystem.h"

// A job queue of `workers` threads for the length of one test or benchmark,
// unless one exists already (none for 0 workers: jobs then run at once on the
// calling thread).
class ScopedJobQueue
{
public:
    explicit ScopedJobQueue(int workers) : m_Own(workers > 0 && !JobQueueExists())
    {
        if (m_Own)
            CreateJobQueue("Orvex Job System", "Worker Thread", workers);
    }
    ~ScopedJobQueue()
    {
        if (m_Own)
            DestroyJobQueue();
    }
    ScopedJobQueue(const ScopedJobQueue&) = delete;
    ScopedJobQueue& operator=(const ScopedJobQueue&) = delete;

private:
    bool m_Own;
};
