#include "Platform/iOS/Foundation/NSObject.h"

void ReleaseRetainedObject(void* object)
{
    // A release of nothing is the platform's no-op as well.
    if (object != nullptr)
        static_cast<ios::NSObject*>(object)->Release();
}

void ReleaseRetainedObjectIfAny(void* object)
{
    if (object != nullptr)
        ReleaseRetainedObject(object);
}
