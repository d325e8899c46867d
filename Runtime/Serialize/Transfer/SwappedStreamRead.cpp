/*
 * Consumes 12 stream bytes per reference in either mode: a file and path ID pair to resolve, or an
 * instance ID plus eight discarded bytes.
 */
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"

#include "Runtime/Objects/BaseClasses/Object.h"

void SwappedStreamRead::TransferPPtrInstanceID(int32_t& instanceID)
{
    if (NeedsInstanceIDRemapping())
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        TransferSInt32(fileID);
        TransferSInt64(pathID);
        instanceID = FileIDAndPathIDToInstanceID(fileID, pathID);
        return;
    }
    TransferSInt32(instanceID);
    int64_t unused = 0;
    TransferSInt64(unused);
}
