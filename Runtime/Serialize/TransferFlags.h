#pragma once

#include <cstdint>

// Bits of the transfer flags word that every transfer kind starts with.
enum TransferFlags : uint32_t
{
    kTransferNoFlags = 0,
    // References are stored as (file ID, path ID) pairs relative to the file
    // being read or written; clear for memory streams and cloning.
    kTransferFileRelativeReferences = 1u << 0,
    kTransferNoIndexForUnflaggedNodes = 1u << 5,
    kTransferSerializedFile = 1u << 8,
    // The stored data is in the other byte order.
    kTransferOtherByteOrder = 1u << 9,
    kTransferBuildTreeForComparison = 1u << 13,
    // Cloning: the links between game objects, components and transforms are left out.
    kTransferLeaveOutHierarchyLinks = 1u << 14,
    // References resolve among loaded objects and never start a main-thread load.
    kTransferThreadedReferenceLoad = 1u << 23,
    kTransferBuiltinResourceFile = 1u << 24,
    // Compressed animation clips carry no rotation curves at all.
    kTransferNoCompressedRotationCurves = 1u << 25,
};
