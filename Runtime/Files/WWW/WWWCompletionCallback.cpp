// The completion callback of a web request runs through the delayed-call
// queue of the object model.
#include "Runtime/Files/WWW/WWW.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/Object.h"

namespace
{
// One scheduled callback with what it needs; it holds a reference on the request from
// ScheduleCompletionCallback until ReleaseCompletionRecord.
struct WWWCompletionRecord
{
    WWW* request;
    WWW::CompletionCallback* callback;
    Object* object;
    void* userData;
    WWW::CompletionCleanup* cleanup;
};

void ReleaseCompletionRecord(void* userData)
{
    WWWCompletionRecord* record = static_cast<WWWCompletionRecord*>(userData);
    record->request->Release();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    delete record;
}

// Matches by record address, so cancelling hits one scheduled callback and leaves others on the
// same object alone.
bool IsRecord(void* userData, void* record)
{
    return userData == record;
}

void RunCompletionWhenDone(Object* object, void* userData)
{
    WWWCompletionRecord* record = static_cast<WWWCompletionRecord*>(userData);
    // An unfinished request leaves the call scheduled, so the check repeats on a later run.
    if (!record->request->IsDone())
        return;
    record->callback(object, record->userData);
    // The callback has run, so its repeating call is cancelled; otherwise it would be called
    // again.
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager != nullptr)
        manager->CancelDelayedCalls(object->GetInstanceID(), &RunCompletionWhenDone, &IsRecord, record);
}
} // namespace

void WWW::ScheduleCompletionCallback(WWW* request, CompletionCallback* callback, Object* object,
                                     void* userData, CompletionCleanup* cleanup)
{
    // Keeps the request alive while the call is pending, even if the caller releases its own
    // reference.
    request->Retain();
    WWWCompletionRecord* record = new WWWCompletionRecord{request, callback, object, userData, cleanup};
    ScheduleDelayedCall(&RunCompletionWhenDone, object != nullptr ? object->GetInstanceID() : 0, record,
                        &ReleaseCompletionRecord, kDelayedCallFrameClock | kDelayedCallNextFrame, 0.0f,
                        -1.0f);
}
