#include "Runtime/Serialize/Transfer/StreamRead.h"

#include "Runtime/Objects/BaseClasses/Object.h"

void StreamRead::TransferPPtrInstanceID(int32_t& instanceID)
{
    if (NeedsInstanceIDRemapping())
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        TransferBasicData(fileID);
        TransferBasicData(pathID);
        instanceID = FileIDAndPathIDToInstanceID(fileID, pathID);
        return;
    }
    TransferBasicData(instanceID);
    int64_t unused = 0;
    TransferBasicData(unused);
}
