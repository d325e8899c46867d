#pragma once

#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Foundation/Memory/MemoryLabel.h"

// What the audio code installs in the kit at start-up: the memory callbacks
// over the engine allocator and the file callbacks over FileAccessor. Both
// are called from any of the kit's threads.

// The label of a kit memory type (the low 16 bits of its value).
MemoryLabel GetKitMemoryLabel(uint32_t type);
void* KitAlloc(unsigned int size, uint32_t type, const char* source);
void* KitRealloc(void* block, unsigned int size, uint32_t type, const char* source);
void KitFree(void* block, uint32_t type, const char* source);

audiokit::Result KitFileOpen(const char* name, int unicode, unsigned int* fileSize, void** handle,
                             void** userData);
audiokit::Result KitFileClose(void* handle, void* userData);
audiokit::Result KitFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead,
                             void* userData);
audiokit::Result KitFileSeek(void* handle, unsigned int position, void* userData);

// Typed user data on kit objects: the CRC-32 of the owner type's
// description text, then the owner. A reader takes the owner only when the
// tag matches.
struct SoundUserData
{
    uint32_t tag;
    void* owner;
};
uint32_t SoundUserDataTag(const char* typeDescription);
uint32_t GetSoundHandleUserDataTag();
uint32_t GetSoundChannelUserDataTag();
// The owner behind user data of that tag, or null.
void* ReadSoundUserData(const void* userData, uint32_t tag);
