#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Shaders/Procedural/SubstanceTypes.h"

// A substance package asset: the package bytes that procedural materials
// link their graphs from, shared with the processing worker through its
// package data. Stored as `m_PackageData` (a byte vector). Main thread only;
// the package data is thread-shared.
class SubstanceArchive : public NamedObject
{
public:
    static constexpr int kClassID = 184;
    static const char* GetTypeString() { return "SubstanceArchive"; }

    SubstanceArchive(MemoryLabel label, CreationMode mode);
    ~SubstanceArchive() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    static SubstanceArchive* Create(const void* bytes, size_t size);
    // The shared package data (made from the stored bytes on first use).
    SubstancePackageData* GetPackageData();

    static void RegisterClass();

private:
    std::vector<uint8_t> m_PackageData;
    SubstancePackageData* m_Shared = nullptr;
};
