/*
 * Finds FreeType faces for fonts and runs the FreeType library on the engine's allocator. A
 * character search walks the font's names and then the system's fallback names; each name is
 * looked up in the font's own cache, then in those of its fallback fonts, and last in the device
 * font index, which asks the platform for a file, scans it and opens the face into the font's
 * cache. Misses are recorded so they are not searched again. FontEngineInit has to run before
 * faces can be opened, and FontEngineCleanup frees the shared state, so face caches must be
 * cleared before it.
 */
#include "Runtime/Text/Faces/FontFaceCache.h"

#include <cstring>

#include "Platform/iOS/CoreText/PlatformFonts.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Text/Font/Font.h"

#include FT_MODULE_H

namespace
{
// Read through GetFreeTypeLibrary, which hands it out only while s_LibraryStarted is set.
FT_Library s_Library = nullptr;
// FreeType keeps using this record for each allocation and release, so it has to outlive the
// library.
FT_Memory s_MemoryRecord = nullptr;
bool s_LibraryStarted = false;
// This and the name list are heap objects created on demand, so FontEngineCleanup decides when
// their memory goes back, not static destruction at exit.
OSFontIndex* s_OSFontIndex = nullptr;
std::vector<EngineString>* s_OSFallbackNames = nullptr;

void* FreeTypeAllocate(FT_Memory, long size)
{
    // Out of memory has to come back as null, which FreeType turns into an error code for its
    // caller.
    return MemoryManagerAllocate(static_cast<size_t>(size), 16, kMemFont,
                                 kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void FreeTypeFree(FT_Memory, void* block)
{
    MemoryManagerFree(block, kMemFont);
}

void* FreeTypeReallocate(FT_Memory, long, long newSize, void* block)
{
    // FreeType also passes the old size, which the memory manager does not need.
    return MemoryManagerReallocate(block, static_cast<size_t>(newSize), 16, kMemFont,
                                   kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void* AllocateRecordFromEngine(size_t size)
{
    return MemoryManagerAllocate(size, 16, kMemFont, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                                 __LINE__);
}

TextRenderingPrivate::Font* ResolveFont(const PPtr<TextRendering::Font>& reference)
{
    // A fallback reference can point at nothing or at an object of another class; both give null
    // and FindFace moves on to the next one.
    Object* object = DereferenceInstanceID(reference.GetInstanceID());
    if (object == nullptr || object->GetClassID() != TextRendering::Font::kClassID)
        return nullptr;
    return static_cast<TextRenderingPrivate::Font*>(object);
}

// The face's glyph for the code, 0 when it maps none (or there is no face).
FT_UInt CharacterGlyph(FT_Face face, uint32_t code)
{
    return face != nullptr ? FT_Get_Char_Index(face, code) : 0;
}

int32_t FaceStyle(FT_Face face)
{
    // The same bits as FontFaceKey::style, so a bold italic face gives 3 and the result can be
    // used directly in a key.
    return ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? 2 : 0) |
           ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 1 : 0);
}

// Removes the first occurrence of the word; true when it was there.
bool StripWord(EngineString& name, const char* word)
{
    const size_t position = name.find(word);
    if (position == EngineString::npos)
        return false;
    name.erase(position, std::strlen(word));
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// FreeType on the engine allocator

FT_Error InitFreeTypeWithEngineMemory(FT_Library* library, FreeTypeRecordAllocator allocateRecord)
{
    *library = nullptr;
    if (allocateRecord == nullptr)
        allocateRecord = &AllocateRecordFromEngine;
    // The record comes from the allocator directly, because FreeType cannot allocate anything
    // before it has one.
    FT_Memory memory = static_cast<FT_Memory>(allocateRecord(sizeof(FT_MemoryRec_)));
    if (memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Out_Of_Memory;
    }
    memory->user = nullptr;
    memory->alloc = &FreeTypeAllocate;
    memory->free = &FreeTypeFree;
    memory->realloc = &FreeTypeReallocate;
    const FT_Error error = FT_New_Library(memory, library);
    if (error != 0)
    {
        // No library took over the record, so it is released here and s_MemoryRecord stays as it
        // was.
        MemoryManagerFree(memory, kMemFont);
        *library = nullptr;
        return error;
    }
    // FT_New_Library creates a library without modules; until the defaults are added there is no
    // driver that could open a font file.
    FT_Add_Default_Modules(*library);
    s_MemoryRecord = memory;
    return 0;
}

void DoneFreeTypeWithEngineMemory(FT_Library library)
{
    // The library goes first because it frees its own blocks through the record's callbacks.
    // FT_Done_Library leaves the record itself alone, which is why it is released separately.
    // Faces still open are closed along with the library and must not be used or closed
    // afterwards.
    if (library != nullptr)
        FT_Done_Library(library);
    MemoryManagerFree(s_MemoryRecord, kMemFont);
    s_MemoryRecord = nullptr;
}

FT_Library GetFreeTypeLibrary()
{
    return s_LibraryStarted ? s_Library : nullptr;
}

void FontEngineInitWithRecordAllocator(FreeTypeRecordAllocator allocateRecord)
{
    if (s_OSFallbackNames == nullptr)
        s_OSFallbackNames = ORVEX_NEW(std::vector<EngineString>, kMemFont)();
    // On failure the flag stays false, GetFreeTypeLibrary gives null and the functions that open
    // faces return without one. The field rename below is registered either way.
    if (InitFreeTypeWithEngineMemory(&s_Library, allocateRecord) != 0)
        ErrorString("Could not initialize FreeType");
    else
        s_LibraryStarted = true;
    RegisterFieldRename("CharacterInfo", "width", "advance");
}

void FontEngineInit()
{
    FontEngineInitWithRecordAllocator(nullptr);
}

void FontEngineCleanup()
{
    // Done while the library is still running.
    TextRenderingPrivate::ReleaseGlyphConversionBitmap();
    if (s_LibraryStarted)
        DoneFreeTypeWithEngineMemory(s_Library);
    // With the library, the flag, the index and the names all reset, a later FontEngineInit starts
    // from a clean state.
    s_Library = nullptr;
    s_LibraryStarted = false;
    OSFontIndex::Destroy();
    ORVEX_DELETE(s_OSFallbackNames, kMemFont);
    s_OSFallbackNames = nullptr;
}

// ---------------------------------------------------------------------------
// Face cache

const FT_Face* FontFaceCache::Find(const FontFaceKey& key) const
{
    auto found = m_Faces.find(key);
    // A non-null result can point at a null face, meaning the key was tried and failed; only a
    // null result means the key is unknown.
    return found != m_Faces.end() ? &found->second : nullptr;
}

void FontFaceCache::Insert(const FontFaceKey& key, FT_Face face)
{
    // An entry with a null face also counts as present and is not replaced. Since the offered face
    // may be closed here, the caller must not go on using its own pointer but has to call Find
    // again, as LoadFace does.
    if (!m_Faces.emplace(key, face).second && face != nullptr)
        FT_Done_Face(face);
}

void FontFaceCache::Clear()
{
    for (auto& entry : m_Faces)
    {
        // Entries for failed opens hold null and have nothing to close.
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    }
    m_Faces.clear();
}

FT_Face FontFaceCache::GetFaceForCharacter(FontFaceCache& cache, const std::vector<EngineString>& names,
                                           const FallbackFonts& fallbacks, int32_t style, uint32_t code,
                                           FT_UInt* glyph)
{
    for (const EngineString& name : names)
    {
        if (FT_Face face = FindFaceWithCharacter(cache, FontFaceKey{name, style}, fallbacks, code, glyph))
            return face;
        // Some names carry the style as words. "Arial Bold Italic" with style 0 becomes "Arial"
        // with style 3, the form in which the faces are indexed. The requested bits are kept and
        // the words only add to them.
        FontFaceKey stripped{name, style};
        if (StripWord(stripped.name, " Bold"))
            stripped.style |= 1;
        if (StripWord(stripped.name, " Italic"))
            stripped.style |= 2;
        if (FT_Face face = FindFaceWithCharacter(cache, stripped, fallbacks, code, glyph))
            return face;
    }
    // Reached when none of the font's own names has the character; these names are searched in the
    // requested style only, without stripping.
    for (const EngineString& name : GetOSFallbackFontNames())
    {
        if (FT_Face face = FindFaceWithCharacter(cache, FontFaceKey{name, style}, fallbacks, code, glyph))
            return face;
    }
    return nullptr;
}

FT_Face FontFaceCache::FindFaceWithCharacter(FontFaceCache& cache, const FontFaceKey& key,
                                             const FallbackFonts& fallbacks, uint32_t code, FT_UInt* glyph)
{
    FT_Face face = FindFace(cache, key, fallbacks);
    FT_UInt found = CharacterGlyph(face, code);
    // A styled face may be missing or lack the character while the plain one has it, so a bold
    // request can end with a face that is not bold.
    if (found == 0 && key.style != 0)
    {
        face = FindFace(cache, FontFaceKey{key.name, 0}, fallbacks);
        found = CharacterGlyph(face, code);
    }
    // `glyph` is left untouched when nothing is found.
    if (found == 0)
        return nullptr;
    if (glyph != nullptr)
        *glyph = found;
    return face;
}

FT_Face FontFaceCache::FindFace(FontFaceCache& cache, const FontFaceKey& key, const FallbackFonts& fallbacks)
{
    // An entry with a null face ends the search here, so the fallback fonts and the device are not
    // asked for that key.
    if (const FT_Face* face = cache.Find(key))
        return *face;
    for (const PPtr<TextRendering::Font>& reference : fallbacks)
    {
        if (TextRenderingPrivate::Font* font = ResolveFont(reference))
        {
            // Looks only at faces the fallback font already has open and does not make it load
            // any. The face returned still belongs to that font's cache, so the caller must not
            // close it.
            if (const FT_Face* face = font->GetFaceCache().Find(key))
                return *face;
        }
    }
    return OSFontIndex::LoadFace(cache, key);
}

// ---------------------------------------------------------------------------
// Device fonts

OSFontIndex* OSFontIndex::Get()
{
    return s_OSFontIndex;
}

void OSFontIndex::Destroy()
{
    ORVEX_DELETE(s_OSFontIndex, kMemFont);
    s_OSFontIndex = nullptr;
}

const OSFontIndex::FontFile* OSFontIndex::Find(const FontFaceKey& key) const
{
    auto found = m_Files.find(key);
    return found != m_Files.end() ? &found->second : nullptr;
}

void OSFontIndex::ScanFile(const std::string& path)
{
    FT_Library library = GetFreeTypeLibrary();
    // Without a library nothing is indexed from the file.
    if (library == nullptr)
        return;
    // The real count is known only after a face has been opened, so the loop starts with one
    // round: a collection of three faces raises it to 3 and rounds 1 and 2 follow, while a file
    // whose face 0 cannot be opened ends at once.
    FT_Long faceCount = 1;
    for (FT_Long i = 0; i < faceCount; ++i)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), i, &face) != 0)
            continue;
        faceCount = face->num_faces;
        if (face->family_name != nullptr && (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0)
        {
            FontFaceKey key{EngineString(face->family_name), FaceStyle(face)};
            // The index keeps path and face number instead of the open face; LoadFace opens it
            // again for each font that needs it.
            m_Files.emplace(key, FontFile{path, static_cast<int32_t>(i)});
        }
        FT_Done_Face(face);
    }
}

FT_Face OSFontIndex::LoadFace(FontFaceCache& cache, const FontFaceKey& key)
{
    if (s_OSFontIndex == nullptr)
        s_OSFontIndex = ORVEX_NEW(OSFontIndex, kMemFont)();
    OSFontIndex& index = *s_OSFontIndex;
    const FontFile kMissing{};
    FontFile file;
    // The entry may be a recorded miss with an empty path, which leads to the null return further
    // down without asking the platform.
    if (const FontFile* found = index.Find(key))
        file = *found;
    else
    {
        ++index.m_PlatformLookups;
        const PlatformFontFile platform =
            FindSystemFont(key.name.c_str(), (key.style & 1) != 0, (key.style & 2) != 0);
        // The platform may answer with a substitute from another family. The scan files faces
        // under their real family name, so the requested key would not be found there and has to
        // be resolved through the family the platform reported.
        const bool sameFamily = key.name == platform.familyName.c_str();
        bool resolveByFamily = false;
        if (platform.filePath.empty())
            index.m_Files[key] = kMissing;
        else if (index.m_ScannedFiles.insert(platform.filePath).second)
        {
            index.ScanFile(platform.filePath);
            if (sameFamily)
            {
                // The right family may still lack the requested style, for example a request for
                // style 1 when the file holds only style 0. The key is then recorded as missing,
                // and FindFaceWithCharacter goes on to try style 0.
                if (const FontFile* found = index.Find(key))
                    file = *found;
                else
                    index.m_Files[key] = kMissing;
            }
            else
                resolveByFamily = true;
        }
        else if (sameFamily)
            index.m_Files[key] = kMissing;
        else
            resolveByFamily = true;

        if (resolveByFamily)
        {
            // Asking for "Foo" in bold and being given bold "Helvetica" looks up "Helvetica" with
            // style 1, then files the result under "Foo" with style 1 as well, so the next request
            // for it is answered from the index.
            const FontFaceKey family{EngineString(platform.familyName.c_str()),
                                     (platform.bold ? 1 : 0) | (platform.italic ? 2 : 0)};
            if (const FontFile* found = index.Find(family))
            {
                file = *found;
                index.m_Files[key] = file;
            }
            else
            {
                // Both keys are marked, so neither name leads to another platform lookup.
                index.m_Files[family] = kMissing;
                index.m_Files[key] = kMissing;
            }
        }
    }
    FT_Library library = GetFreeTypeLibrary();
    if (file.path.empty() || library == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    // A file that fails to open is entered with a null face, so this font does not try it again.
    if (FT_New_Face(library, file.path.c_str(), file.faceIndex, &face) != 0)
        face = nullptr;
    cache.Insert(key, face);
    const FT_Face* stored = cache.Find(key);
    return stored != nullptr ? *stored : nullptr;
}

const std::vector<EngineString>& GetOSFallbackFontNames()
{
    if (s_OSFallbackNames == nullptr)
        s_OSFallbackNames = ORVEX_NEW(std::vector<EngineString>, kMemFont)();
    std::vector<EngineString>& names = *s_OSFallbackNames;
    // An empty list means not built yet. The order matters, since GetFaceForCharacter takes the
    // first name whose face has the character.
    if (names.empty())
    {
        for (const char* name :
             {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic"})
            names.emplace_back(name);
        for (const std::string& name : GetPlatformFallbackFontNames())
            names.emplace_back(name.c_str());
        names.emplace_back("LastResort");
    }
    return names;
}

// ---------------------------------------------------------------------------
// A font's own faces

namespace TextRenderingPrivate
{
void Font::LoadFaceFromFontData()
{
    FT_Library library = GetFreeTypeLibrary();
    // Runs only while the cache is empty, so calling this again does not open the data twice.
    if (!m_FontData.empty() && m_FaceCache.IsEmpty() && library != nullptr)
    {
        const FT_Byte* data = reinterpret_cast<const FT_Byte*>(m_FontData.data());
        const FT_Long size = static_cast<FT_Long>(m_FontData.size());
        FT_Face face = nullptr;
        // FreeType reads from this buffer for as long as the face is open and does not copy it, so
        // m_FontData must not change or be freed before the face cache is cleared.
        if (FT_New_Memory_Face(library, data, size, 0, &face) != 0)
            ErrorStringObject("Failed to load font from memory", GetInstanceID());
        else
        {
            const EngineString family(face->family_name != nullptr ? face->family_name
                                                                   : "Unreadeable font name.");
            // The embedded family goes to the front so that searches by name try the font's own
            // data first.
            if (m_FontNames.empty() || m_FontNames.front() != family)
                m_FontNames.insert(m_FontNames.begin(), family);
            const int32_t style = FaceStyle(face);
            m_FaceCache.Insert(FontFaceKey{family, style}, face);
            // A font whose only face is bold is also entered as style 0, so plain requests,
            // including the metrics lookup below, find it instead of going to the device. It is
            // opened a second time because the cache closes each entry, and one face under two
            // keys would be closed twice.
            if (style != 0)
            {
                FT_Face plain = nullptr;
                if (FT_New_Memory_Face(library, data, size, 0, &plain) == 0)
                    m_FaceCache.Insert(FontFaceKey{family, 0}, plain);
            }
        }
    }
    // Zero stands for metrics not yet known; the fallback names are tried only if none of the
    // font's own names gives a face.
    if (m_Ascent == 0.0f)
    {
        if (!ComputeAscentAndLineSpacing(m_FontNames))
            ComputeAscentAndLineSpacing(GetOSFallbackFontNames());
    }
}

bool Font::ComputeAscentAndLineSpacing(const std::vector<EngineString>& names)
{
    for (const EngineString& name : names)
    {
        FT_Face face = FontFaceCache::FindFace(m_FaceCache, FontFaceKey{name, 0}, m_FallbackFonts);
        if (face == nullptr)
            continue;
        // A height of 0 means the same as the width. The face may be shared with other fonts, so
        // its size cannot be relied on after this.
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(m_FontSize > 0 ? m_FontSize : 0), 0);
        // The glyph cache sets its own size again.
        face->generic.data = nullptr;
        if (face->units_per_EM != 0 && face->size != nullptr)
        {
            // Converts design units to pixels: at 16 pixels per em and 2048 units per em the
            // factor is 1/128, so an ascender of 1536 becomes 12 pixels.
            const float pixelsPerUnit =
                static_cast<float>(face->size->metrics.y_ppem) / static_cast<float>(face->units_per_EM);
            m_Ascent = static_cast<float>(face->ascender) * pixelsPerUnit;
            m_LineSpacing = static_cast<float>(face->height) * pixelsPerUnit;
        }
        // The first face found ends the search, even when the test above left the metrics
        // unchanged.
        return true;
    }
    return false;
}
} // namespace TextRenderingPrivate
