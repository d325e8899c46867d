#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

namespace TextRendering
{
class Font;
}

// A typeface by family name and style bits (1 bold, 2 italic), ordered by the
// name's bytes (a shorter prefix first) and then by style.
struct FontFaceKey
{
    EngineString name;
    int32_t style = 0;

    bool operator<(const FontFaceKey& other) const
    {
        const int order = name.compare(other.name);
        return order != 0 ? order < 0 : style < other.style;
    }
};

// The open faces of one font by key. An entry whose open failed stays with a
// null face, so later searches for that key end there. Every face is closed
// with the cache.
//
// Main thread only; faces are shared between fonts through the fallback
// search and must not be used from two threads.
class FontFaceCache
{
public:
    typedef dynamic_array<PPtr<TextRendering::Font>> FallbackFonts;

    FontFaceCache() = default;
    FontFaceCache(const FontFaceCache&) = delete;
    FontFaceCache& operator=(const FontFaceCache&) = delete;
    ~FontFaceCache() { Clear(); }

    bool IsEmpty() const { return m_Faces.empty(); }
    size_t GetSize() const { return m_Faces.size(); }
    // The entry of a key: found (maybe with a null face) or not.
    const FT_Face* Find(const FontFaceKey& key) const;
    // Keeps the first face of a key; a face offered for a present key is closed.
    void Insert(const FontFaceKey& key, FT_Face face);
    void Clear();

    // The first face that maps the code: the font's names in order (each as
    // given, then without " Bold" and " Italic", those words turned into style
    // bits), then the fallback family names of the system. `glyph`, when
    // given, receives the face's glyph index for the code.
    static FT_Face GetFaceForCharacter(FontFaceCache& cache, const std::vector<EngineString>& names,
                                       const FallbackFonts& fallbacks, int32_t style, uint32_t code,
                                       FT_UInt* glyph = nullptr);
    // FindFace for the key, accepted when it maps the code; else the same for
    // style 0 when the style is not 0. `glyph` as for GetFaceForCharacter.
    static FT_Face FindFaceWithCharacter(FontFaceCache& cache, const FontFaceKey& key,
                                         const FallbackFonts& fallbacks, uint32_t code,
                                         FT_UInt* glyph = nullptr);
    // The font's own entry, else a fallback font's entry, else the device's.
    static FT_Face FindFace(FontFaceCache& cache, const FontFaceKey& key, const FallbackFonts& fallbacks);

private:
    std::map<FontFaceKey, FT_Face> m_Faces;
};

// The typefaces installed on the device, found through the platform's font
// matching and indexed by (family, style) as their files are scanned.
// Process-wide, created on first use and freed by FontEngineCleanup; it only
// grows, and a key recorded as missing is never asked of the platform again.
//
// Main thread only, unlocked.
class OSFontIndex
{
public:
    struct FontFile
    {
        std::string path; // empty: the key is known to be missing
        int32_t faceIndex = 0;
    };

    // Opens the device face for the key into the font's cache and returns it;
    // null (without touching the cache) when the device has none.
    static FT_Face LoadFace(FontFaceCache& cache, const FontFaceKey& key);
    // Enters the scalable faces of a file, the first entry of a key winning.
    void ScanFile(const std::string& path);

    // Tests look at the index; null before first use.
    static OSFontIndex* Get();
    static void Destroy();
    const FontFile* Find(const FontFaceKey& key) const;
    size_t GetPlatformLookupCount() const { return m_PlatformLookups; }

private:
    std::map<FontFaceKey, FontFile> m_Files;
    std::set<std::string> m_ScannedFiles;
    size_t m_PlatformLookups = 0;
};

// "Arial" and the other family names of the desktop systems, then the
// platform's fallback names, then "LastResort"; built on first use.
const std::vector<EngineString>& GetOSFallbackFontNames();

// The FreeType library of the process, started by FontEngineInit on the
// engine's memory manager; null when it is not running.
FT_Library GetFreeTypeLibrary();

// The starts and stops of FreeType on a memory record of the engine
// allocator (label Font, alignment 16). The record itself comes from
// `allocateRecord` (the engine allocator unless given): null there logs
// "FT_Init_FreeType: cannot allocate memory manager" and fails.
typedef void* (*FreeTypeRecordAllocator)(size_t size);
FT_Error InitFreeTypeWithEngineMemory(FT_Library* library, FreeTypeRecordAllocator allocateRecord = nullptr);
void DoneFreeTypeWithEngineMemory(FT_Library library);

// The Font class's initialise and clean-up callbacks: FreeType, the field
// rename of "CharacterInfo", the fallback name list, the device font index
// and the conversion bitmap of the glyph cache.
void FontEngineInit();
// FontEngineInit with the memory record taken from `allocateRecord`.
void FontEngineInitWithRecordAllocator(FreeTypeRecordAllocator allocateRecord);
void FontEngineCleanup();
