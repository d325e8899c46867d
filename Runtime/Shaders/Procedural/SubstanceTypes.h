#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"

class PixelImage;
class Texture2D;
namespace texkit
{
struct Handle;
}

// Input editing types and flag bits.
enum : int32_t
{
    kSubstanceInputTypeEnum = 7,
    kSubstanceInputTypeTexture = 8,
};
enum : uint32_t
{
    kSubstanceInputNoHint = 0x1,
    kSubstanceInputChanged = 0x2,
    kSubstanceInputHint = 0x4,
    kSubstanceInputDirty = 0x8,
    kSubstanceInputClamp = 0x10,
};

// Material flag bits.
enum : uint32_t
{
    kSubstanceObsoleteLoadingFlag = 0x1,
    kSubstanceAnimated = 0x4,
    kSubstanceCloneTexturesPending = 0x8,
    kSubstanceConstantSizeAndSeed = 0x20,
    kSubstanceGenerateAfterLink = 0x40,
    kSubstanceClone = 0x80,
    kSubstanceReloaded = 0x200,
    kSubstanceBroken = 0x800,
    kSubstanceReadable = 0x1000,
    kSubstanceHoldsLinkedUser = 0x8000,
    kSubstanceCacheWritten = 0x10000,
    kSubstanceInputChangedSinceCache = 0x20000,
};

// The number of scalar components of an internal (kit) type; 0 for images,
// the unsupported types 6 and 7 and anything above 10.
int GetSubstanceComponentCount(int internalType);
bool IsSubstanceIntegerType(int internalType);

struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    EngineString text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
    }
};

struct SubstanceInput
{
    EngineString name;
    EngineString label;
    EngineString group;
    EngineString visibleIf;
    int32_t type = 1;
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    std::vector<EngineString> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = kSubstanceInputDirty;
    std::set<uint32_t> alteredTexturesUID;
    // The input's UID in the linked binary (runtime only).
    uint32_t linkedUID = 0;

    static const char* GetTypeString() { return "SubstanceInput"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(label, "label");
        transfer.Transfer(group, "group");
        transfer.Transfer(visibleIf, "visibleIf");
        transfer.Transfer(type, "type");
        transfer.Transfer(value, "value");
        transfer.Transfer(internalType, "internalType");
        transfer.Transfer(internalIndex, "internalIndex");
        transfer.Transfer(internalIdentifier, "internalIdentifier");
        transfer.Transfer(componentLabels, "componentLabels");
        transfer.Transfer(minimum, "minimum");
        transfer.Transfer(maximum, "maximum");
        transfer.Transfer(step, "step");
        transfer.Transfer(flags, "flags");
        transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
        transfer.Transfer(enumValues, "enumValues");
        if constexpr (TransferFunction::kIsReading)
            flags = (flags & ~(kSubstanceInputHint | kSubstanceInputDirty)) | kSubstanceInputDirty;
    }
};

// One computed output as the kit delivers it; pixels are owned by whoever
// holds the record (memory label Substance) until uploaded and freed.
struct SubstanceOutputData
{
    void* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t format[2] = {0, 0};
    uint8_t mipCount = 0;
};

// One output of a procedural material (also embedded in each texture).
struct ProceduralTextureOutput
{
    int32_t textureInstanceID = 0;
    int32_t Type = 0;
    uint32_t stateFlags = 0;
    int32_t AlphaSource = 0;
    uint32_t shuffleSourceUID = 0;
    int32_t textureFormat = 0;
    int32_t Format = 0;
    bool AlphaSourceIsGrayscale = true;
    bool m_AlphaSourceIsInverted = false;
    int32_t m_Mipmaps = 0;
    uint64_t m_SubstanceTextureUID = 0;
    uint64_t m_AlphaSourceUID = 0;
    int32_t uploadState = 0;
    bool hasGeneratedData = false;
    int32_t usageMode = 0;

    uint32_t PackageUID() const { return static_cast<uint32_t>(m_SubstanceTextureUID >> 32); }
    uint32_t LinkedUID() const { return static_cast<uint32_t>(m_SubstanceTextureUID); }
    void SetLinkedUID(uint32_t uid)
    {
        m_SubstanceTextureUID = (m_SubstanceTextureUID & ~0xffffffffull) | uid;
    }
    uint32_t AlphaPackageUID() const { return static_cast<uint32_t>(m_AlphaSourceUID >> 32); }
    uint32_t AlphaLinkedUID() const { return static_cast<uint32_t>(m_AlphaSourceUID); }
    void SetAlphaLinkedUID(uint32_t uid) { m_AlphaSourceUID = (m_AlphaSourceUID & ~0xffffffffull) | uid; }
};

enum : uint32_t
{
    kProceduralOutputHasDeviceTexture = 1,
    kProceduralOutputRepoint = 2,
};

// The package bytes shared by every material of one package, with what one
// link pass needs to know about its pushes and the linked binaries kept per
// prototype for clones. Worker side during a link pass.
class SubstancePackageData : public ThreadSharedObject
{
public:
    SubstancePackageData(const void* bytes, size_t size);
    ~SubstancePackageData() override;

    std::vector<uint8_t> bytes;
    bool pushed = false;
    std::set<std::string> pushedNames;
    // Prototype name -> kept linked binary (Substance label).
    std::map<std::string, std::vector<uint8_t>> keptBinaries;

    void Release() { ThreadSharedObject::Release(kMemSubstance); }
    // Keeps a copy of a linked binary for a prototype; false (with its
    // warning) when one is kept already.
    bool KeepBinary(const std::string& prototype, const uint8_t* bytes, size_t size);
};

// The linked binary and kit handle shared by the materials of one link pass.
class SubstanceLinkedData
{
public:
    SubstanceLinkedData() = default;
    SubstanceLinkedData(const SubstanceLinkedData&) = delete;
    SubstanceLinkedData& operator=(const SubstanceLinkedData&) = delete;

    void AddRef() { refCount.fetch_add(1); }
    // The last release unregisters, releases the kit handle and frees.
    void Release();
    void AddUser() { userCount.fetch_add(1); }
    void RemoveUser() { userCount.fetch_sub(1); }

    const uint8_t* bytes = nullptr;
    size_t size = 0;
    bool bytesOwned = false;
    bool bytesKeptByPackage = false;
    texkit::Handle* handle = nullptr;
    std::atomic<int32_t> refCount{1};
    std::atomic<int32_t> userCount{0};
    int32_t budgetLevel = 0;
    int32_t idleLevel = 4;
};

// The kit image description of an image input: bytes 0..7 the address of
// the pixels, 8..11 width, 12..15 height, 16..19 row bytes, 20..23 the texture
// format (RGBA32), the rest zero. All zero when the input has no image.
struct SubstanceImageInput
{
    int32_t textureInstanceID = 0;
    uint8_t description[32] = {};
    PixelImage* image = nullptr;
    void* pixels = nullptr;
};

// The copyable generation record of a procedural material.
class ProceduralMaterialData
{
public:
    ProceduralMaterialData() = default;
    ProceduralMaterialData(const ProceduralMaterialData& other) { *this = other; }
    ProceduralMaterialData& operator=(const ProceduralMaterialData& other);
    ~ProceduralMaterialData();

    void SetLinkedData(SubstanceLinkedData* data);
    void SetPackageData(SubstancePackageData* data);
    void ReleaseImages();
    void ReleaseImageInputs();
    bool IsBroken() const { return (m_Flags & kSubstanceBroken) != 0; }

    int32_t materialID = 0;
    SubstanceLinkedData* linkedData = nullptr;
    SubstancePackageData* packageData = nullptr;
    EngineString m_PrototypeName;
    uint32_t m_Flags = 0;
    std::vector<SubstanceInput> m_Inputs;
    std::vector<SubstanceImageInput> imageInputs;
    std::vector<ProceduralTextureOutput> outputs;
    std::map<int32_t, ThreadSharedObject*> sharedTextures;
    Hash128 m_Hash;
    int32_t m_LoadingBehavior = 1;
};
