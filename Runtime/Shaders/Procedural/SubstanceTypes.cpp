/*
 * Implements the ownership rules behind the procedural material records: reference-counted package
 * and linked data, deep-owned image buffers and shared textures. A material record holds one
 * reference on its linked data, its package and each shared texture, and gives them back on
 * reassignment or destruction. When the last reference to linked data goes, its kit handle and
 * owned bytes go with it, through the global system if one exists. Two small helpers classify the
 * kit's value types.
 */
#include "Runtime/Shaders/Procedural/SubstanceTypes.h"

#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Image/Image.h"
#include "Platform/TextureKit/TextureKit.h"

int GetSubstanceComponentCount(int internalType)
{
    switch (internalType)
    {
    case 0:
    case 4:
        return 1;
    case 1:
    case 8:
        return 2;
    case 2:
    case 9:
        return 3;
    case 3:
    case 10:
        return 4;
    default:
        return 0;
    }
}

bool IsSubstanceIntegerType(int internalType)
{
    // With the counts above, 4, 8, 9 and 10 are the integer types of one to four components.
    return internalType == 4 || internalType == 8 || internalType == 9 || internalType == 10;
}

// ---------------------------------------------------------------------------

SubstancePackageData::SubstancePackageData(const void* data, size_t size)
    : bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
{
}

SubstancePackageData::~SubstancePackageData() = default;

// The first binary kept for a prototype wins. The bytes are copied, so the caller keeps ownership
// of its buffer.
bool SubstancePackageData::KeepBinary(const std::string& prototype, const uint8_t* data, size_t size)
{
    if (keptBinaries.count(prototype) != 0)
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    keptBinaries[prototype].assign(data, data + size);
    return true;
}

// ---------------------------------------------------------------------------

void SubstanceLinkedData::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last reference; a count of
    // 2 returns here.
    if (refCount.fetch_sub(1) != 1)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        // Runs while handle and bytes are still intact, as both are given up below.
        system->UnregisterLinkedData(this);
        if (handle != nullptr)
            system->ReleaseKitHandle(handle);
    }
    else if (handle != nullptr)
        texkit::HandleRelease(handle);
    if (bytesOwned)
        ORVEX_FREE(kMemSubstance, const_cast<uint8_t*>(bytes));
    OrvexDelete(this, kMemSubstance);
}

// ---------------------------------------------------------------------------

ProceduralMaterialData& ProceduralMaterialData::operator=(const ProceduralMaterialData& other)
{
    // Self-assignment would otherwise free the image buffers it is about to copy from.
    if (this == &other)
        return *this;
    SetLinkedData(other.linkedData);
    SetPackageData(other.packageData);
    materialID = other.materialID;
    m_Flags = other.m_Flags;
    m_Inputs = other.m_Inputs;
    // Image inputs carry owned buffers: a copy takes the IDs and descriptions.
    ReleaseImageInputs();
    imageInputs.resize(other.imageInputs.size());
    for (size_t i = 0; i < other.imageInputs.size(); ++i)
    {
        imageInputs[i].textureInstanceID = other.imageInputs[i].textureInstanceID;
        std::memcpy(imageInputs[i].description, other.imageInputs[i].description, 32);
    }
    outputs = other.outputs;
    m_PrototypeName = other.m_PrototypeName;
    m_Hash = other.m_Hash;
    m_LoadingBehavior = other.m_LoadingBehavior;
    for (auto& [id, shared] : sharedTextures)
        ThreadSharedObject::ReleaseWithoutLabel(shared);
    // This copies bare pointers, so the loop below takes a reference for each, balancing the
    // release in the destructor.
    sharedTextures = other.sharedTextures;
    for (auto& [id, shared] : sharedTextures)
        if (shared != nullptr)
            shared->AddRef();
    return *this;
}

ProceduralMaterialData::~ProceduralMaterialData()
{
    SetLinkedData(nullptr);
    SetPackageData(nullptr);
    ReleaseImageInputs();
    for (auto& [id, shared] : sharedTextures)
        ThreadSharedObject::ReleaseWithoutLabel(shared);
}

// Adds its own reference, so a creator still has to release the initial one. Taking the new
// reference first keeps an object alive when it is set again: 1, 2, 1 rather than 1, 0.
void ProceduralMaterialData::SetLinkedData(SubstanceLinkedData* data)
{
    if (data != nullptr)
        data->AddRef();
    if (linkedData != nullptr)
        linkedData->Release();
    linkedData = data;
}

void ProceduralMaterialData::SetPackageData(SubstancePackageData* data)
{
    if (data != nullptr)
        data->AddRef();
    if (packageData != nullptr)
        packageData->Release();
    packageData = data;
}

// Drops only the image objects; the pixel buffers stay until ReleaseImageInputs.
void ProceduralMaterialData::ReleaseImages()
{
    for (SubstanceImageInput& input : imageInputs)
    {
        delete input.image;
        input.image = nullptr;
    }
}

void ProceduralMaterialData::ReleaseImageInputs()
{
    for (SubstanceImageInput& input : imageInputs)
    {
        delete input.image;
        // Cleared because the entry stays in the vector and the destructor passes over it again.
        input.image = nullptr;
        ORVEX_FREE(kMemSubstance, input.pixels);
        input.pixels = nullptr;
    }
}
