/*
 * Keeps one process-wide map from texture IDs to native texture records and puts static functions
 * in front of it. While the map does not exist, queries answer null and removals answer false,
 * whereas an update creates it first.
 */
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"

namespace
{
TextureIdMap* s_TextureIdMap = nullptr;
}

TextureIdMap::TextureIdMap()
{
    // dense_hash_map needs its empty key set before the first insertion and its deleted key before
    // the first erase.
    m_Map.set_empty_key(kEmptyKey);
    m_Map.set_deleted_key(kDeletedKey);
}

void TextureIdMap::InsertOrAssign(TextureID texture, void* nativeTexture)
{
    // The two marker keys are refused here because dense_hash_map must not be given them as
    // ordinary keys.
    if (texture == kEmptyKey || texture == kDeletedKey)
        return;
    m_Map[texture] = nativeTexture;
}

bool TextureIdMap::Erase(TextureID texture)
{
    if (texture == kEmptyKey || texture == kDeletedKey)
        return false;
    return m_Map.erase(texture) != 0;
}

void TextureIdMap::Initialize()
{
    if (s_TextureIdMap == nullptr)
        s_TextureIdMap = ORVEX_NEW(TextureIdMap, kMemRenderer)();
}

void TextureIdMap::Cleanup()
{
    ORVEX_DELETE(s_TextureIdMap, kMemRenderer);
}

bool TextureIdMap::IsInitialized()
{
    return s_TextureIdMap != nullptr;
}

TextureIdMap* TextureIdMap::Get()
{
    return s_TextureIdMap;
}

void* TextureIdMap::QueryNativeTexture(TextureID texture)
{
    return s_TextureIdMap != nullptr ? s_TextureIdMap->Find(texture) : nullptr;
}

void TextureIdMap::UpdateTexture(TextureID texture, void* nativeTexture)
{
    Initialize();
    s_TextureIdMap->InsertOrAssign(texture, nativeTexture);
}

bool TextureIdMap::RemoveTexture(TextureID texture)
{
    return s_TextureIdMap != nullptr && s_TextureIdMap->Erase(texture);
}
