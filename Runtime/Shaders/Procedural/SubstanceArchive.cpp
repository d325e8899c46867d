/*
 * Holds a package's serialized bytes and wraps them on demand in one reference-counted object,
 * which is dropped on each awake so that it never outlives a reload of the bytes.
 */
#include "Runtime/Shaders/Procedural/SubstanceArchive.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferInstantiation.h"

SubstanceArchive::SubstanceArchive(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}

SubstanceArchive::~SubstanceArchive()
{
    if (m_Shared != nullptr)
        m_Shared->Release();
}

void SubstanceArchive::RegisterClass()
{
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "SubstanceArchive", sizeof(SubstanceArchive),
                        &ProduceObjectOfClass<SubstanceArchive>, false);
}

SubstanceArchive* SubstanceArchive::Create(const void* bytes, size_t size)
{
    auto* archive = static_cast<SubstanceArchive*>(
        AllocateInstanceID(ProduceObjectOfClass<SubstanceArchive>(kMemBaseObject, kCreationModeRegister)));
    archive->Reset();
    const auto* data = static_cast<const uint8_t*>(bytes);
    // Copies the bytes, so the caller keeps its own buffer.
    archive->m_PackageData.assign(data, data + size);
    archive->AwakeAfterLoad(0);
    return archive;
}

void SubstanceArchive::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    if (m_Shared != nullptr)
        m_Shared->Release();
    m_Shared = nullptr;
}

// Adds no reference for the caller: the archive's own one ends at the next awake or at
// destruction, so the pointer is only sure to last until then.
SubstancePackageData* SubstanceArchive::GetPackageData()
{
    if (m_Shared == nullptr)
        m_Shared = ORVEX_NEW(SubstancePackageData, kMemSubstance)(m_PackageData.data(), m_PackageData.size());
    return m_Shared;
}

template <class TransferFunction> void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_PackageData, "m_PackageData");
    // The byte vector can have any length, so the stream is realigned after it; this is part of
    // the stored layout.
    transfer.Align();
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(SubstanceArchive)
