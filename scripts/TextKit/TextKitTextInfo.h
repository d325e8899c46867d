#pragma once

// TextKitTextInfo: what one layout pass of a text laid out, a record per
// character, word, link, line and page, with the mesh buffers holding the
// character quads. Arrays are at least as long as their counts; entries past
// a count hold stale data of earlier passes, so readers bound every loop by
// the counts.

#include "Platform/Zembla/corlib/Array.h"
#include "scripts/TextKit/TextKitLayoutRecords.h"
#include "scripts/TextKit/TextKitMeshBuffers.h"

#include <cstdint>

namespace text_kit
{
class TextKitBase;

class TextKitTextInfo final : public zembla::Object
{
    ZEMBLA_CLASS(TextKitTextInfo, zembla::Object)
public:
    // Marks line extents as empty.
    static OrvexEngine::Vector2 UnsetExtent() { return OrvexEngine::Vector2(1000000.0f, 1000000.0f); }

    // No owner: no characters or links, 16 words, 2 lines, 16 pages, one
    // mesh-buffers entry.
    void Ctor();
    // The same for a text, with 4 words, and the first mesh buffers on the
    // text's mesh.
    void Ctor(zembla::Ref<TextKitBase> text);

    // Every count to 0; the arrays and spareCount are left alone.
    void ResetCounts();
    void ClearFirstMesh();
    void ClearAllMeshes();
    // Makes two lines when there are none; resets every entry of the array
    // (its whole length): counts, available width and line end 0, extents
    // and vertical extent empty.
    void ResetLines();

    zembla::Ref<TextKitBase> ownerText;
    int32_t characterCount;
    int32_t spriteCount;
    int32_t spaceCount;
    int32_t wordCount;
    int32_t linkCount;
    int32_t lineCount;
    int32_t pageCount;
    int32_t spareCount;
    zembla::Ref<zembla::Array<TextKitCharacterRecord>> characters;
    zembla::Ref<zembla::Array<TextKitWordRecord>> words;
    zembla::Ref<zembla::Array<TextKitLinkRecord>> links;
    zembla::Ref<zembla::Array<TextKitLineRecord>> lines;
    zembla::Ref<zembla::Array<TextKitPageRecord>> pages;
    zembla::Ref<zembla::Array<TextKitMeshBuffers>> meshes;

private:
    void MakeArrays(int32_t wordSlots);
};
} // namespace text_kit
