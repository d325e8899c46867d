/*
 * Makes and resets the arrays a layout pass fills, and turns word and link records back into
 * strings. Both constructors go through MakeArrays, and the resets keep existing arrays so that a
 * later pass can reuse them. Word text and link text are gathered from the owner's current layout
 * characters, while a link's id is cut from the owner's source text. The functions at the end
 * describe the classes and their fields to the runtime.
 */
#include "scripts/TextKit/TextKitTextInfo.h"

#include "scripts/TextKit/TextKitBase.h"

#include <string>

namespace text_kit
{
using zembla::Array;
using zembla::Ref;

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
constexpr uint32_t kType = zembla::kTypeAttrPublic;

// The character fields of count records of the text's layout from first.
Ref<zembla::String> CharactersOf(const Ref<TextKitBase>& text, int32_t first, int32_t count)
{
    std::u16string units;
    // With a count of 0 or less the result is empty and the owner is not touched.
    if (count > 0)
    {
        const Ref<Array<TextKitCharacterRecord>>& characters = text->m_layoutInfo->characters;
        units.reserve(static_cast<size_t>(count));
        // The range comes from the record but the characters come from the owner's layout as it is
        // now, so first to first + count - 1 must still be valid indices there.
        for (int32_t i = first; i < first + count; ++i)
            units.push_back((*characters)[i].character);
    }
    return zembla::String::FromUtf16(units);
}
} // namespace

Ref<zembla::String> TextKitWordRecord::WordText() const
{
    // lastCharacter is inclusive, hence the + 1: characters 4 to 8 give a count of 5.
    return CharactersOf(ownerText, firstCharacter, lastCharacter - firstCharacter + 1);
}

Ref<zembla::String> TextKitLinkRecord::LinkedText() const
{
    if (textLength <= 0)
        return zembla::String::FromUtf16(u"");
    return CharactersOf(ownerText, textStart, textLength);
}

// Unlike textStart, idStart indexes the owner's source text and not its layout characters, so the
// record must be read while that text is still the one it was filled from.
Ref<zembla::String> TextKitLinkRecord::LinkId() const
{
    if (!OrvexEngine::Object::op_Implicit(ownerText.Get()))
        return zembla::String::FromUtf16(u"");
    return ownerText->get_text()->Substring(idStart, idLength);
}

void TextKitTextInfo::MakeArrays(int32_t wordSlots)
{
    characters = Array<TextKitCharacterRecord>::New(0);
    words = Array<TextKitWordRecord>::New(wordSlots);
    links = Array<TextKitLinkRecord>::New(0);
    lines = Array<TextKitLineRecord>::New(2);
    pages = Array<TextKitPageRecord>::New(16);
    meshes = Array<TextKitMeshBuffers>::New(1);
}

void TextKitTextInfo::Ctor()
{
    MakeArrays(16);
}

void TextKitTextInfo::Ctor(Ref<TextKitBase> text)
{
    ownerText = text;
    // The arrays must exist before the next statement writes entry 0 of the mesh buffers.
    MakeArrays(4);
    (*meshes)[0].mesh = text->get_mesh();
}

void TextKitTextInfo::ResetCounts()
{
    characterCount = 0;
    spriteCount = 0;
    spaceCount = 0;
    wordCount = 0;
    linkCount = 0;
    lineCount = 0;
    pageCount = 0;
}

void TextKitTextInfo::ClearFirstMesh()
{
    (*meshes)[0].ClearVertices();
}

// There is no count of meshes in use, so the whole array is walked.
void TextKitTextInfo::ClearAllMeshes()
{
    for (int32_t i = 0; i < meshes->Length(); ++i)
        (*meshes)[i].ClearVertices();
}

void TextKitTextInfo::ResetLines()
{
    if (lines.IsNull())
        lines = Array<TextKitLineRecord>::New(2);
    const OrvexEngine::Vector2 unset = UnsetExtent();
    for (int32_t i = 0; i < lines->Length(); ++i)
    {
        TextKitLineRecord& line = (*lines)[i];
        line.characterCount = 0;
        line.spaceCount = 0;
        line.availableWidth = 0.0f;
        // The vertical extent starts inside out, ascender -1000000 and descender 1000000, so a
        // first height of 12 already wins a maximum against the ascender and a minimum against the
        // descender.
        line.ascender = -unset.x;
        line.descender = unset.x;
        line.extents.min = unset;
        line.extents.max = OrvexEngine::Vector2(-unset.x, -unset.y);
        line.lineEnd = 0.0f;
    }
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitWordRecord>& c)
{
    using R = TextKitWordRecord;
    c.Name("", "TextKitWordRecord").Image("AppScripts").Flags(kType);
    ZEMBLA_FIELD(c, R, ownerText, kPublic);
    ZEMBLA_FIELD(c, R, firstCharacter, kPublic);
    ZEMBLA_FIELD(c, R, lastCharacter, kPublic);
    ZEMBLA_FIELD(c, R, characterCount, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitLinkRecord>& c)
{
    using R = TextKitLinkRecord;
    c.Name("", "TextKitLinkRecord").Image("AppScripts").Flags(kType);
    ZEMBLA_FIELD(c, R, ownerText, kPublic);
    ZEMBLA_FIELD(c, R, idHash, kPublic);
    ZEMBLA_FIELD(c, R, idStart, kPublic);
    ZEMBLA_FIELD(c, R, idLength, kPublic);
    ZEMBLA_FIELD(c, R, textStart, kPublic);
    ZEMBLA_FIELD(c, R, textLength, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitTextInfo>& c)
{
    using I = TextKitTextInfo;
    c.Name("", "TextKitTextInfo").Image("AppScripts").Flags(kType | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, I, ownerText, kPublic);
    ZEMBLA_FIELD(c, I, characterCount, kPublic);
    ZEMBLA_FIELD(c, I, spriteCount, kPublic);
    ZEMBLA_FIELD(c, I, spaceCount, kPublic);
    ZEMBLA_FIELD(c, I, wordCount, kPublic);
    ZEMBLA_FIELD(c, I, linkCount, kPublic);
    ZEMBLA_FIELD(c, I, lineCount, kPublic);
    ZEMBLA_FIELD(c, I, pageCount, kPublic);
    ZEMBLA_FIELD(c, I, spareCount, kPublic);
    ZEMBLA_FIELD(c, I, characters, kPublic);
    ZEMBLA_FIELD(c, I, words, kPublic);
    ZEMBLA_FIELD(c, I, links, kPublic);
    ZEMBLA_FIELD(c, I, lines, kPublic);
    ZEMBLA_FIELD(c, I, pages, kPublic);
    ZEMBLA_FIELD(c, I, meshes, kPublic);
    // Ctor is overloaded, and the cast picks the one without parameters; the one taking a text is
    // not described to the runtime.
    c.Method<static_cast<void (I::*)()>(&I::Ctor)>(".ctor", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextKitWordRecord);
ZEMBLA_REGISTER(TextKitLinkRecord);
ZEMBLA_REGISTER(TextKitTextInfo);
} // namespace text_kit
