#include "Runtime/Network/ViewIDBatchAllocator.h"

#include <algorithm>

void ViewIDBatchAllocator::ResetBatches(uint32_t batchSize, uint32_t minimumAvailable,
                                        int32_t serverPlayerIndex, int32_t ownPlayerIndex)
{
    m_BatchOwners.clear();
    m_OwnBatches.clear();
    m_AvailableRanges.clear();
    m_BatchSize = batchSize;
    m_MinimumAvailable = minimumAvailable;
    m_ServerPlayerIndex = serverPlayerIndex;
    m_OwnPlayerIndex = ownPlayerIndex;
    m_OutstandingRequests = 0;
}

uint32_t ViewIDBatchAllocator::AllocateBatch(int32_t playerIndex)
{
    m_BatchOwners.push_back(playerIndex);
    return static_cast<uint32_t>(m_BatchOwners.size() - 1);
}

void ViewIDBatchAllocator::FeedAvailableBatch(uint32_t batchIndex)
{
    m_OwnBatches.push_back(batchIndex);
    m_AvailableRanges.emplace_back(batchIndex * m_BatchSize, m_BatchSize);
}

int32_t ViewIDBatchAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.m_Type == 1)
        return m_ServerPlayerIndex;
    // A batch size of 0 puts every ID in no batch.
    if (m_BatchSize == 0)
        return m_OwnBatches.empty() ? -1 : m_ServerPlayerIndex;
    const uint32_t batch = viewID.m_ID / m_BatchSize;
    if (m_OwnBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    return std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end()
               ? m_OwnPlayerIndex
               : m_ServerPlayerIndex;
}
