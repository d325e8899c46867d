#pragma once

#include <cstdint>

#include "Platform/GIKit/GICpuSystem.h"
#include "Platform/GIKit/GIUpdateManager.h"
#include "Runtime/Foundation/Hashing/Hash128.h"

struct AtlasTextureSet;

// Where an atlased system's outputs go: the runtime manager answers from the
// GI scene mapping and its atlas texture sets (main thread).
class IGIAtlasPixelSource
{
public:
    // The system's first texel for the output, and its atlas's set (one more
    // user on it); null and a null set when the system has no atlas.
    virtual uint8_t* GetAtlasTexturePixels(const Hash128& systemGuid, int outputIndex,
                                           AtlasTextureSet** set) = 0;
    virtual int GetAtlasRowBytes(const Hash128& systemGuid) = 0;

protected:
    ~IGIAtlasPixelSource() = default;
};

// A kit system whose outputs land in its rectangle of the atlas's shared
// textures: output 1 in texture 1, every other output in texture 0.
//
// Threading contract: output textures are made on the main thread; the kit's
// worker publishes and finishes outputs (setting the set's dirty flags) and
// may destroy the system, dropping its uses of the set atomically.
class AtlasedSystem final : public gikit::Enlighten::CpuSystem
{
public:
    AtlasedSystem(const gikit::RadSystemCore* core, const gikit::InputWorkspace* workspace,
                  const void* visibility, IGIAtlasPixelSource* source);
    ~AtlasedSystem() override;

    gikit::Enlighten::IGpuTexture* CreateOutputTexture(int index, int format) override;
    void FinishOutputUpdate() override;

    AtlasTextureSet* GetAtlasTextureSet() const { return m_Set; }

private:
    IGIAtlasPixelSource* m_Source;
    AtlasTextureSet* m_Set = nullptr;
};

// The kit's update manager with every system an AtlasedSystem over the
// given pixel source.
class HLRTManager final : public gikit::Enlighten::MultithreadCpuUpdateManager
{
public:
    HLRTManager(const gikit::Enlighten::UpdateManagerProperties& properties, IGIAtlasPixelSource* source);

protected:
    gikit::Enlighten::CpuSystem* CreateSystem(const gikit::RadSystemCore* core,
                                              const gikit::InputWorkspace* workspace,
                                              const void* visibility) override;

private:
    IGIAtlasPixelSource* m_Source;
};
