#pragma once

// Batches of allocated view IDs: batch b covers the IDs b × batch size to
// (b + 1) × batch size − 1. The server records the owner of each batch it
// hands out; a client records the batches it was given.
//
// Threading: main thread.

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Network/NetworkViewID.h"

class ViewIDBatchAllocator
{
public:
    ViewIDBatchAllocator() { ResetBatches(50, 100, 0, -1); }

    // Empties the batch lists and sets the four values; no request is outstanding.
    void ResetBatches(uint32_t batchSize, uint32_t minimumAvailable, int32_t serverPlayerIndex,
                      int32_t ownPlayerIndex);
    // Server: the player owns the next batch; answers its index.
    uint32_t AllocateBatch(int32_t playerIndex);
    // Client: the batch becomes this system's.
    void FeedAvailableBatch(uint32_t batchIndex);
    // The player index owning the view ID; -1 when no one does.
    int32_t FindOwner(const NetworkViewID& viewID) const;

    uint32_t GetBatchSize() const { return m_BatchSize; }
    uint32_t GetMinimumAvailable() const { return m_MinimumAvailable; }
    int32_t GetOutstandingRequests() const { return m_OutstandingRequests; }
    void DecrementOutstandingRequests() { --m_OutstandingRequests; }
    const std::vector<uint32_t>& GetOwnBatches() const { return m_OwnBatches; }

private:
    std::vector<int32_t> m_BatchOwners;
    std::vector<uint32_t> m_OwnBatches;
    std::vector<std::pair<uint32_t, uint32_t>> m_AvailableRanges;
    uint32_t m_BatchSize = 50;
    uint32_t m_MinimumAvailable = 100;
    int32_t m_OutstandingRequests = 0;
    int32_t m_OwnPlayerIndex = -1;
    int32_t m_ServerPlayerIndex = 0;
};
