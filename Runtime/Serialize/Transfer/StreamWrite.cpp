#include "Runtime/Serialize/Transfer/StreamWrite.h"

#include "Runtime/Objects/BaseClasses/Object.h"

void StreamWrite::TransferPPtrInstanceID(int32_t& instanceID)
{
    int32_t fileID = instanceID;
    int64_t pathID = 0;
    if (NeedsInstanceIDRemapping())
    {
        if (m_ReferenceMapper != nullptr)
            m_ReferenceMapper->InstanceIDToFileIDAndPathID(instanceID, fileID, pathID);
        else
            InstanceIDToFileIDAndPathID(instanceID, fileID, pathID);
    }
    TransferBasicData(fileID);
    TransferBasicData(pathID);
}
