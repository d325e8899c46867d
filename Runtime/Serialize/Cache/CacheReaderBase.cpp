#include "Runtime/Serialize/Cache/CacheReaderBase.h"

#include "Runtime/Foundation/Logging/LogAssert.h"

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}
