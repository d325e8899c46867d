/*
 * Bridges the sound kit to the engine: its allocations go to the memory manager under labels
 * picked by type, and its file access goes through one heap-allocated FileAccessor per open file,
 * whose pointer serves as the kit's handle from open to close. The second half tags user data with
 * a CRC-32, so a reader can check the kind of owner before using the pointer.
 */
#include "Runtime/Audio/AudioKitCallbacks.h"

#include <cstring>

#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
constexpr size_t kKitAlignment = 16;
} // namespace

MemoryLabel GetKitMemoryLabel(uint32_t type)
{
    // Bits above the low 16 are dropped, so 0x10004 picks the same label as 4. The match is on
    // whole values, not on single bits: 3 falls to the default.
    switch (type & 0xFFFFu)
    {
    case 1:
    case 2:
        return kMemFMODStream;
    case 4:
        return kMemFMODSample;
    case 8:
        return kMemFMODExtraDSP;
    default:
        return kMemFMOD;
    }
}

void* KitAlloc(unsigned int size, uint32_t type, const char*)
{
    // With this option an exhausted heap comes back as null, which the kit receives as a failed
    // allocation.
    return MemoryManagerAllocate(size, kKitAlignment, GetKitMemoryLabel(type),
                                 kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void* KitRealloc(void* block, unsigned int size, uint32_t type, const char*)
{
    return MemoryManagerReallocate(block, size, kKitAlignment, GetKitMemoryLabel(type),
                                   kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void KitFree(void* block, uint32_t type, const char*)
{
    MemoryManagerFree(block, GetKitMemoryLabel(type));
}

audiokit::Result KitFileOpen(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
    if (userData != nullptr)
        *userData = nullptr;
    *handle = nullptr;
    const EngineString path = ToAbsolutePath(name);
    FileAccessor* file = ORVEX_NEW(FileAccessor, kMemFMOD)();
    if (file == nullptr)
        return audiokit::kErrMemory;
    if (!file->Open(path.c_str(), kFileOpenRead))
    {
        // No handle has been given out yet, so KitFileClose could not free this accessor later.
        ORVEX_DELETE(file, kMemFMOD);
        return audiokit::kErrFileNotFound;
    }
    *fileSize = static_cast<unsigned int>(file->Size());
    *handle = file;
    return audiokit::kOk;
}

audiokit::Result KitFileClose(void* handle, void*)
{
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    if (file == nullptr)
        return audiokit::kErrFileBad;
    const bool closed = file->Close();
    // Freed even when Close fails, so the handle is dead after this call whatever the result.
    ORVEX_DELETE(file, kMemFMOD);
    return closed ? audiokit::kOk : audiokit::kErrFileBad;
}

audiokit::Result KitFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void*)
{
    *bytesRead = 0;
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    if (file == nullptr)
        return audiokit::kErrInvalidHandle;
    uint64_t read = 0;
    if (!file->Read(size, buffer, &read))
        return audiokit::kErrFileBad;
    *bytesRead = static_cast<unsigned int>(read);
    // A short read still delivers its bytes: 4096 asked and 1000 read gives 1000 in *bytesRead
    // together with kErrFileEof.
    return read < size ? audiokit::kErrFileEof : audiokit::kOk;
}

audiokit::Result KitFileSeek(void* handle, unsigned int position, void*)
{
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    if (file == nullptr)
        return audiokit::kErrInvalidHandle;
    return file->Seek(position, kFileSeekBegin) ? audiokit::kOk : audiokit::kErrFileBad;
}

uint32_t SoundUserDataTag(const char* typeDescription)
{
    return CRC32End(CRC32Update(CRC32Begin(), typeDescription, std::strlen(typeDescription)));
}

uint32_t GetSoundHandleUserDataTag()
{
    // The text is hashed character by character, so it has to stay identical to the one behind the
    // stored tags; one changed space gives another tag.
    static const uint32_t s_Tag = SoundUserDataTag(
        "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]");
    return s_Tag;
}

uint32_t GetSoundChannelUserDataTag()
{
    static const uint32_t s_Tag = SoundUserDataTag(
        "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]");
    return s_Tag;
}

void* ReadSoundUserData(const void* userData, uint32_t tag)
{
    if (userData == nullptr)
        return nullptr;
    const SoundUserData* data = static_cast<const SoundUserData*>(userData);
    return data->tag == tag ? data->owner : nullptr;
}
