// The engine's side of the conversation with the kit: linking batches of
// records into one binary and kit handle, and running one record's
// generation. Worker side, on records only.
#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Image/Image.h"

namespace
{
// The record whose UIDs the collision callback rewrites.
ProceduralMaterialData* s_CurrentLinkRecord = nullptr;

// The kit calls this while PushSubstanceRecord pushes an assembly with a UID that is already in
// use. The match is on the package's own UID and only the linked one changes: told previous 50 and
// fresh 900, an output keeps PackageUID 50 and gets LinkedUID 900. The record comes from a static,
// so two link passes must not overlap.
void OnUIDCollision(int kind, uint32_t previous, uint32_t fresh, void*)
{
    ProceduralMaterialData* record = s_CurrentLinkRecord;
    if (record == nullptr)
        return;
    if (kind == 0)
    {
        for (ProceduralTextureOutput& output : record->outputs)
        {
            if (output.PackageUID() == previous)
                output.SetLinkedUID(fresh);
            if (output.AlphaPackageUID() == previous)
                output.SetAlphaLinkedUID(fresh);
        }
    }
    else if (kind == 1)
    {
        for (SubstanceInput& input : record->m_Inputs)
            if (input.internalIdentifier == previous)
            {
                input.linkedUID = fresh;
                break;
            }
    }
}

void Error(const char* message, int32_t materialID)
{
    ErrorStringObject(message, materialID);
}

// Constant inputs are fixed when the binary is linked, so ApplyInputs skips them and
// AttachLinkedData accepts that the kit may not list them. Without the record flag the same two
// names are ordinary inputs.
bool IsConstantInput(const ProceduralMaterialData& record, const SubstanceInput& input)
{
    return (record.m_Flags & kSubstanceConstantSizeAndSeed) != 0 &&
           (std::strcmp(input.name.c_str(), "$outputsize") == 0 ||
            std::strcmp(input.name.c_str(), "$randomseed") == 0);
}

int32_t KitFormatCode(int textureFormat)
{
    switch (textureFormat)
    {
    case 10:
        return 1;
    case 12:
        return 17;
    case 32:
    case 33:
        return 7;
    case 34:
        return 11;
    default:
        return 0;
    }
}

// Makes a linker copy of each output with its channels laid out for the texture. The copy's UID
// becomes the linked UID, while shuffleSourceUID keeps the UID it was made from for the selection
// in PackSubstances. It stops at the first error code with earlier outputs already switched, so
// the caller has to drop the record.
uint32_t ShuffleOutputs(texkit::LinkerHandle* linker, std::vector<ProceduralTextureOutput>& outputs,
                        std::vector<SubstanceInput>& inputs)
{
    for (ProceduralTextureOutput& output : outputs)
    {
        output.shuffleSourceUID = output.LinkedUID();
        const uint32_t u = output.LinkedUID();
        texkit::ChannelDescription desc{};
        if (output.usageMode == 3)
        {
            desc.levelsUsed = 1;
            for (int c = 0; c < 3; ++c)
                desc.channels[c] = {u, 1, 1.0f, 0.0f};
            desc.channels[3] = {u, 0, 0.0f, 1.0f};
        }
        else if (output.usageMode == 4)
        {
            desc.levelsUsed = 1;
            desc.channels[0] = {u, 0, 0.0f, 1.0f};
            desc.channels[1] = {u, 1, 1.0f, 0.0f};
            desc.channels[2] = {u, 2, 0.0f, 1.0f};
            desc.channels[3] = {u, 3, 0.0f, 1.0f};
        }
        else
        {
            desc.levelsUsed = 0;
            for (int c = 0; c < 3; ++c)
                desc.channels[c] = {u, c, 0.0f, 1.0f};
            // Alpha comes from the other output only when one is set and has a linked UID, else
            // from this output. AlphaLinkedUID still names the source before its own shuffle, even
            // if that output was copied earlier in this loop. A grayscale source is read from
            // channel 0, a colour one from channel 3.
            const uint32_t alpha =
                output.AlphaSource != 0 && output.AlphaLinkedUID() != 0 ? output.AlphaLinkedUID() : u;
            desc.channels[3] = {alpha, output.AlphaSourceIsGrayscale ? 0 : 3, 0.0f, 1.0f};
            if (output.m_AlphaSourceIsInverted)
            {
                desc.levelsUsed = 1;
                desc.channels[3].black = 1.0f;
                desc.channels[3].white = 0.0f;
            }
        }
        // Moves the last entry to the front, so R, G, B, A becomes A, R, G, B as ARGB32 stores it.
        if (output.textureFormat == kTexFormatARGB32)
            std::rotate(desc.channels, desc.channels + 3, desc.channels + 4);
        uint32_t fresh = 0;
        if (uint32_t code = texkit::LinkerHandleCreateOutputCopy(
                linker, &fresh, KitFormatCode(output.textureFormat), output.m_Mipmaps, 2, desc))
            return code;
        output.SetLinkedUID(fresh);
        // An input that alters the alpha source now alters this texture too. If output 10 takes
        // its alpha from output 20, an input listing only 20 gets 10 added; otherwise changing it
        // would leave the alpha of 10 stale.
        if (output.AlphaSource != 0)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(output.AlphaPackageUID()) != 0)
                    input.alteredTexturesUID.insert(output.PackageUID());
    }
    return 0;
}

// Fills identifiers never resolved from the package linked alone.
bool ResolveIdentifiers(ProceduralMaterialData& record)
{
    // A linker of its own keeps this link out of the pass in progress, and it has no collision
    // callback, so the record's linked UIDs stay untouched.
    texkit::LinkerContext* context = nullptr;
    texkit::LinkerHandle* linker = nullptr;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    const std::vector<uint8_t>& package = record.packageData->bytes;
    if (texkit::LinkerContextInit(&context, 65537, 27) != 0 ||
        texkit::LinkerHandleInit(&linker, context) != 0 ||
        texkit::LinkerHandlePushAssemblyMemory(linker, package.data(), package.size()) != 0)
    {
        texkit::LinkerHandleRelease(linker);
        texkit::LinkerContextRelease(context);
        return false;
    }
    // Select every output the package has so that the binary lists its inputs.
    texkit::LinkerHandleLink(linker, &bytes, &size);
    texkit::EngineContext engine;
    texkit::Handle* handle = nullptr;
    if (texkit::HandleInit(&handle, &engine, bytes, size) == 0)
    {
        for (SubstanceInput& input : record.m_Inputs)
        {
            // internalIndex must still be the position in the package linked alone;
            // AttachLinkedData later replaces it with the position in the joint binary.
            texkit::InputDescription description;
            if (texkit::HandleGetInputDesc(handle, input.internalIndex, &description) == 0)
                input.internalIdentifier = description.uid;
        }
        texkit::HandleRelease(handle);
    }
    texkit::LinkerHandleRelease(linker);
    texkit::LinkerContextRelease(context);
    return true;
}

void MarkBroken(std::vector<ProceduralMaterialData*>& records)
{
    for (ProceduralMaterialData* record : records)
        record->m_Flags |= kSubstanceBroken;
}
} // namespace

// One record's assembly pushed to the linker with its outputs shuffled and
// its constant inputs set; false (the record marked broken unless it is
// skipped) when it takes no part in the pass.
static bool PushSubstanceRecord(texkit::LinkerHandle* linker, ProceduralMaterialData* record)
{
    if (record->IsBroken() || record->m_LoadingBehavior == 3)
        return false;
    if (record->packageData == nullptr)
    {
        record->m_Flags |= kSubstanceBroken;
        return false;
    }
    s_CurrentLinkRecord = record;
    for (ProceduralTextureOutput& output : record->outputs)
    {
        // Linked UIDs start over from the package UIDs in each pass. This and the input loop below
        // must come before the push, or they would undo what OnUIDCollision writes during it.
        output.SetLinkedUID(output.PackageUID());
        output.SetAlphaLinkedUID(output.AlphaPackageUID());
    }
    if (!record->m_Inputs.empty() && record->m_Inputs[0].internalIdentifier == 0 &&
        !ResolveIdentifiers(*record))
    {
        Error("Failed to initialize substance linker", record->materialID);
        record->m_Flags |= kSubstanceBroken;
        return false;
    }
    for (SubstanceInput& input : record->m_Inputs)
        input.linkedUID = input.internalIdentifier;
    SubstancePackageData& package = *record->packageData;
    const std::string prototype = record->m_PrototypeName.c_str();
    // One push serves different graphs of a package, but a prototype name seen before needs
    // another push to get outputs of its own. For prototypes A, B, A from one package, the first A
    // pushes, B reuses that push and the second A pushes again.
    if (!package.pushed || package.pushedNames.count(prototype) != 0)
    {
        if (texkit::LinkerHandlePushAssemblyMemory(linker, package.bytes.data(), package.bytes.size()) != 0)
        {
            Error("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", record->materialID);
            record->m_Flags |= kSubstanceBroken;
            return false;
        }
        package.pushed = true;
    }
    package.pushedNames.insert(prototype);
    if (uint32_t code = ShuffleOutputs(linker, record->outputs, record->m_Inputs))
    {
        ErrorString(
            FormatString("Failed to pack substance (ShuffleOutputs, %d)", static_cast<int>(code)).c_str());
        record->m_Flags |= kSubstanceBroken;
        return false;
    }
    if ((record->m_Flags & kSubstanceConstantSizeAndSeed) != 0)
        for (SubstanceInput& input : record->m_Inputs)
            if (IsConstantInput(*record, input))
            {
                int32_t values[4];
                for (int c = 0; c < 4; ++c)
                    values[c] = static_cast<int32_t>(input.value.scalar[c]);
                if (texkit::LinkerHandleSetConstantInput(linker, input.linkedUID, values) != 0)
                    break;
            }
    return true;
}

// The record's inputs found in the linked data's inputs, then the record
// holds the linked data and is registered with the substance system.
static void AttachLinkedData(ProceduralMaterialData* record, SubstanceLinkedData* linked,
                             const std::vector<texkit::InputDescription>& descriptions,
                             SubstanceSystem* system)
{
    bool failed = false;
    for (SubstanceInput& input : record->m_Inputs)
    {
        // From here on internalIndex is the position in the shared handle's input list, the number
        // that ApplyInputs pushes to. With descriptions of UIDs 7, 9 and 12, a linkedUID of 9
        // gives index 1.
        input.internalIndex = static_cast<uint32_t>(-1);
        for (size_t i = 0; i < descriptions.size(); ++i)
            if (descriptions[i].uid == input.linkedUID)
            {
                input.internalIndex = static_cast<uint32_t>(i);
                break;
            }
        // A constant input may keep the index -1, since ApplyInputs passes over it before using
        // the index. Any other unmatched input breaks the record.
        if (input.internalIndex == static_cast<uint32_t>(-1) && !IsConstantInput(*record, input))
            failed = true;
    }
    if (failed)
    {
        Error("Failed to pack substances (SubstanceInputDesc)", record->materialID);
        record->m_Flags |= kSubstanceBroken;
        return;
    }
    record->SetLinkedData(linked);
    // This extra user lasts until the material's first upload, where UploadOutputs sees the flag,
    // clears it and calls RemoveUser once.
    linked->AddUser();
    record->m_Flags |= kSubstanceHoldsLinkedUser;
    if (system != nullptr)
    {
        // Posted before LinkPending posts the record itself, so the handle's material list is up
        // to date when the record is applied.
        SubstanceCommand command;
        command.number = SubstanceSystem::kCommandRegisterMaterial;
        command.materialID = record->materialID;
        command.pointer = linked->handle;
        system->PostToMain(command);
    }
}

// Links the usable records into one binary with one kit handle shared between them. The order is
// push and shuffle, select, link or reuse kept bytes, open the handle, then match inputs by UID. A
// record that fails alone is marked broken and leaves the set; a failure in a shared step breaks
// the whole set. The caller keeps ownership of the records and must look at their flags
// afterwards.
void PackSubstances(std::vector<ProceduralMaterialData*>& records)
{
    if (records.empty())
        return;
    texkit::LinkerContext* context = nullptr;
    texkit::LinkerHandle* linker = nullptr;
    if (texkit::LinkerContextInit(&context, 65537, 27) != 0 ||
        texkit::LinkerContextSetCollisionCallback(context, &OnUIDCollision, nullptr) != 0 ||
        texkit::LinkerHandleInit(&linker, context) != 0)
    {
        ErrorString("Failed to initialize substance linker");
        MarkBroken(records);
        texkit::LinkerContextRelease(context);
        return;
    }

    std::vector<ProceduralMaterialData*> set;
    for (ProceduralMaterialData* record : records)
        if (PushSubstanceRecord(linker, record))
            set.push_back(record);
    s_CurrentLinkRecord = nullptr;

    // Packages are shared by records and outlive the pass, so their push marks are cleared even
    // for records that dropped out. A mark left behind would make the next pass skip a push its
    // new linker needs. Each way out from here on runs this once.
    const auto endPass = [&]
    {
        for (ProceduralMaterialData* record : records)
            if (record->packageData != nullptr)
            {
                record->packageData->pushed = false;
                record->packageData->pushedNames.clear();
            }
        texkit::LinkerHandleRelease(linker);
        texkit::LinkerContextRelease(context);
    };

    if (!set.empty())
    {
        if (texkit::LinkerHandleSelectOutputs(linker, 2, 0) != 0)
        {
            ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
            MarkBroken(set);
            endPass();
            return;
        }
        // Walking backwards lets a failed record be erased without moving those still to be
        // visited.
        for (size_t i = set.size(); i-- > 0;)
            for (const ProceduralTextureOutput& output : set[i]->outputs)
                if (uint32_t code = texkit::LinkerHandleSelectOutputs(linker, 1, output.shuffleSourceUID))
                {
                    ErrorString(FormatString("Failed to pack substance (Substance_Linker_Select_Select, %d)",
                                             static_cast<int>(code))
                                    .c_str());
                    set[i]->m_Flags |= kSubstanceBroken;
                    set.erase(set.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
    }
    if (set.empty())
    {
        endPass();
        return;
    }

    // This function's own reference, given up by one Release on each path below.
    auto* linked = ORVEX_NEW(SubstanceLinkedData, kMemSubstance)();
    ProceduralMaterialData& first = *set.front();
    const std::string prototype = first.m_PrototypeName.c_str();
    SubstancePackageData& package = *first.packageData;
    // Kept bytes are filed under one prototype, so they fit only a batch of exactly one clone; a
    // binary of several records has more in it than that prototype.
    const bool singleClone = set.size() == 1 && (first.m_Flags & kSubstanceClone) != 0;
    const auto kept = package.keptBinaries.find(prototype);
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (singleClone && kept != package.keptBinaries.end())
    {
        bytes = kept->second.data();
        size = kept->second.size();
        linked->bytesKeptByPackage = true;
    }
    else
    {
        if (texkit::LinkerHandleLink(linker, &bytes, &size) != 0)
        {
            Error("Failed to pack substances (substanceLinkerHandleLink)", first.materialID);
            MarkBroken(set);
            linked->Release();
            endPass();
            return;
        }
        if (singleClone)
        {
            if (package.KeepBinary(prototype, bytes, size))
            {
                // Points at the package's copy, because the linker's bytes go away in endPass.
                const std::vector<uint8_t>& keptBytes = package.keptBinaries[prototype];
                bytes = keptBytes.data();
                size = keptBytes.size();
                linked->bytesKeptByPackage = true;
            }
            else
                WarningString(
                    FormatString("Failed to save SBSBIN data for material %s", prototype.c_str()).c_str());
        }
        if (!linked->bytesKeptByPackage)
        {
            // Whoever holds the bytes is recorded in one of two flags, bytesKeptByPackage or
            // bytesOwned. A failed KeepBinary lands here as well, so that material still gets
            // linked, only with a private copy.
            auto* copy = static_cast<uint8_t*>(MemoryManagerAllocate(
                size, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
            if (copy == nullptr)
            {
                ErrorString("Could not allocate memory for Substance linked data");
                MarkBroken(set);
                linked->Release();
                endPass();
                return;
            }
            std::memcpy(copy, bytes, size);
            bytes = copy;
            linked->bytesOwned = true;
        }
    }
    linked->bytes = bytes;
    linked->size = size;
    endPass();

    SubstanceSystem* system = GetSubstanceSystem();
    texkit::EngineContext fallback;
    if (texkit::HandleInit(&linked->handle, system != nullptr ? &system->GetEngineContext() : &fallback,
                           linked->bytes, linked->size) != 0)
    {
        Error("Failed to pack substances (substanceHandleInit)", first.materialID);
        MarkBroken(set);
        linked->Release();
        return;
    }

    std::vector<texkit::InputDescription> descriptions;
    // The list ends at the first index the kit refuses, and its order is the index order
    // AttachLinkedData relies on.
    for (uint32_t index = 0;; ++index)
    {
        texkit::InputDescription description;
        if (texkit::HandleGetInputDesc(linked->handle, index, &description) != 0)
            break;
        descriptions.push_back(description);
    }
    for (ProceduralMaterialData* record : set)
        AttachLinkedData(record, linked, descriptions, system);
    linked->Release();
}

namespace
{
// One generation, run as ApplyInputs(0), PushOutputs(0), ApplyInputs(1), PushOutputs(1): first
// real values and outputs, then the same as hints. regenerate gathers package UIDs of outputs to
// render, loaded holds those the cache already supplied, and changed says whether a start is worth
// it. The record and loaded are references and must outlive the pass.
struct GenerationPass
{
    ProceduralMaterialData& record;
    SubstanceSystem* system;
    const std::set<uint32_t>& loaded;
    std::set<uint32_t> regenerate;
    bool changed = false;

    void Report(const char* text, uint32_t code)
    {
        if (system != nullptr)
            system->ReportError(text, record.materialID, code);
        else
            ErrorString(text);
    }

    // Reads the input's texture through the main thread once per record
    // and describes the pixels for the kit.
    void FillImageInput(SubstanceImageInput& input)
    {
        if (input.image == nullptr)
        {
            // The zeroed description goes to the kit when there is no texture or the read fails.
            // image stays null then, so a later call tries the read again.
            std::memset(input.description, 0, sizeof(input.description));
            if (input.textureInstanceID == 0 || system == nullptr)
                return;
            auto* image = new PixelImage();
            if (!system->RequestTextureRead(record.materialID, input.textureInstanceID, *image) ||
                !image->IsValid())
            {
                delete image;
                return;
            }
            input.image = image;
        }
        // Only the address goes into the description, so the image must stay alive on the record
        // while the kit works. Eight bytes of address are followed by width, height, row bytes and
        // format at offsets 8, 12, 16 and 20, 24 bytes in all.
        const PixelImage& image = *input.image;
        const uint64_t address = reinterpret_cast<uintptr_t>(image.GetImageData());
        const int32_t fields[4] = {image.GetWidth(), image.GetHeight(), image.GetRowBytes(),
                                   static_cast<int32_t>(image.GetFormat())};
        std::memcpy(input.description, &address, 8);
        std::memcpy(input.description + 8, fields, sizeof(fields));
    }

    void ApplyInputs(int pass)
    {
        texkit::Handle* handle = record.linkedData->handle;
        size_t imageIndex = 0;
        for (SubstanceInput& input : record.m_Inputs)
        {
            // The n-th image input pairs with imageInputs[n], so the counter moves before any
            // skip; otherwise later images would shift by one.
            const bool image = input.internalType == 5;
            const size_t thisImage = imageIndex;
            if (image)
                ++imageIndex;
            if (IsConstantInput(record, input))
                continue;
            if (pass == 0)
            {
                // Image inputs are sent every time, changed or not, and pass 0 leaves the flags
                // alone because pass 1 still reads them.
                if ((input.flags & (kSubstanceInputChanged | kSubstanceInputDirty)) != 0 || image)
                {
                    const void* value = nullptr;
                    int32_t ints[4];
                    bool send = true;
                    if (input.internalType >= 0 && input.internalType <= 3)
                        value = input.value.scalar;
                    else if (IsSubstanceIntegerType(input.internalType))
                    {
                        for (int c = 0; c < 4; ++c)
                            ints[c] = static_cast<int32_t>(input.value.scalar[c]);
                        value = ints;
                    }
                    else if (image)
                    {
                        if (thisImage < record.imageInputs.size())
                        {
                            FillImageInput(record.imageInputs[thisImage]);
                            value = record.imageInputs[thisImage].description;
                        }
                        else
                        {
                            Report("Failed to apply substance input image", 0);
                            send = false;
                        }
                    }
                    else
                    {
                        Report("Unsupported substance input type", 0);
                        send = false;
                    }
                    if (send && texkit::HandlePushInput(handle, 0, input.internalIndex, input.internalType,
                                                        value) != 0)
                        Report("Failed to apply substance input", 0);
                    regenerate.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
                }
            }
            else
            {
                // The hint carries no value. With the no-hint flag set the push is left out, yet
                // the input still counts as changed and its flag is cleared, so it is not handled
                // again next time.
                if ((input.flags & (kSubstanceInputChanged | kSubstanceInputHint)) != 0)
                {
                    if ((input.flags & kSubstanceInputNoHint) == 0)
                        if (uint32_t code = texkit::HandlePushInput(handle, 0x800, input.internalIndex,
                                                                    input.internalType, nullptr))
                            Report("Failed to apply substance input as hint", code);
                    changed = true;
                    input.flags &= ~kSubstanceInputChanged;
                }
                if ((input.flags & kSubstanceInputDirty) != 0)
                {
                    changed = true;
                    input.flags &= ~kSubstanceInputDirty;
                }
            }
        }
    }

    void PushOutputs(int pass)
    {
        if (pass == 0)
            for (const ProceduralTextureOutput& output : record.outputs)
                if (output.textureInstanceID != 0 && !output.hasGeneratedData)
                {
                    regenerate.insert(output.PackageUID());
                    changed = true;
                }
        std::map<std::pair<uint32_t, uint32_t>, ProceduralTextureOutput>* lookup =
            system != nullptr ? &system->GetOutputLookup() : nullptr;
        if (lookup != nullptr)
            lookup->clear();
        std::vector<uint32_t> uids;
        // regenerate and loaded hold package UIDs while the kit knows linked UIDs, so the filter
        // uses one and the request the other. OnOutput uses the lookup to get from a linked UID
        // back to the texture.
        for (const ProceduralTextureOutput& output : record.outputs)
            if (output.textureInstanceID != 0 && regenerate.count(output.PackageUID()) != 0 &&
                loaded.count(output.PackageUID()) == 0)
            {
                if (lookup != nullptr)
                    (*lookup)[{output.LinkedUID(), output.PackageUID()}] = output;
                uids.push_back(output.LinkedUID());
            }
        // Clearing changed stops a start when changed inputs touch no live texture. Pass 0 empties
        // regenerate, ApplyInputs(1) sets changed again from the flags, then pass 1 finds no UIDs
        // and clears it for good.
        if (uids.empty())
        {
            regenerate.clear();
            changed = false;
            return;
        }
        if (uint32_t code = texkit::HandlePushOutputs(record.linkedData->handle, pass == 0 ? 2 : 0x802,
                                                      uids.data(), uids.size(), 0))
            Report("Failed to apply substance texture outputs", code);
    }
};
} // namespace

// True makes RenderRecord post the ready outputs, false makes it post kCommandRebuildDone instead.
// The cache is tried first and needs no linked data; outputs listed in loaded are then left out of
// the kit's work.
bool RunGeneration(ProceduralMaterialData& record, std::map<int32_t, SubstanceOutputData>& readyOutputs)
{
    if (record.IsBroken())
        return true;
    std::set<uint32_t> loaded;
    if (LoadFromCache(record, loaded))
    {
        for (SubstanceInput& input : record.m_Inputs)
            input.flags &= ~kSubstanceInputDirty;
        return true;
    }
    if (record.linkedData == nullptr || record.linkedData->handle == nullptr)
        return false;
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr)
        system->SetActiveLinkedData(record.linkedData);
    GenerationPass pass{record, system, loaded, {}, false};
    pass.ApplyInputs(0);
    if ((record.m_Flags & kSubstanceReadable) != 0)
        for (const ProceduralTextureOutput& output : record.outputs)
            pass.regenerate.insert(output.PackageUID());
    pass.PushOutputs(0);
    pass.ApplyInputs(1);
    pass.PushOutputs(1);
    texkit::Handle* handle = record.linkedData->handle;
    if ((record.m_Flags & kSubstanceReadable) != 0 || pass.changed)
    {
        if (uint32_t code = texkit::HandleStart(handle, 0))
            pass.Report("Failed to start substance computation", code);
        // The cache is written after the flush because OnOutput fills readyOutputs while the kit
        // works.
        texkit::HandleFlush(handle);
        WriteToCache(record, readyOutputs, loaded);
        return true;
    }
    texkit::HandleFlush(handle);
    return false;
}
