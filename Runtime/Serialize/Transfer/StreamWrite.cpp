#include "Runtime/Serialize/Transfer/StreamWrite.h"

#include "Runtime/Objects/BaseClasses/Object.h"

void StreamWrite::TransferPPtrInstanceID(int32_t& instanceID)
{
    int32_t fileID = instanceID;
    int64_t pathID = 0;
    if (NeedsInstanceIDRemapping())
        InstanceIDToFileIDAndPathID(instanceID, fileID, pathID);
    TransferBasicData(fileID);
    TransferBasicData(pathID);
}
