/*
 * Turns a font's stored face info, glyph list and kerning pairs into tables keyed by character
 * code. BuildLookupTables drives this: it checks the face info, builds the glyph, kerning and
 * line-breaking tables in turn, then hashes the font and material names. OnEnable runs it when
 * there is no glyph table, OnValidate when the tab size has changed. AddGlyphs replaces the stored
 * glyphs but builds no table, so BuildLookupTables has to follow it. The same goes for pairs added
 * to or removed from the kerning table.
 */
#include "scripts/TextKit/TextKitFontAsset.h"

#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Serialization.h"
#include "scripts/TextKit/TextKitUtilities.h"

#include <cmath>
#include <string>

namespace text_kit
{
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr int32_t kTab = 9;
constexpr int32_t kLineFeed = 10;
constexpr int32_t kCarriageReturn = 13;
constexpr int32_t kSpace = 32;
constexpr int32_t kNoBreakSpace = 160;

Ref<TextKitGlyph> NewGlyph(int32_t id, float x, float y, float width, float height, float xOffset,
                           float yOffset, float xAdvance)
{
    Ref<TextKitGlyph> glyph = zembla::New<TextKitGlyph>();
    glyph->id = id;
    glyph->x = x;
    glyph->y = y;
    glyph->width = width;
    glyph->height = height;
    glyph->xOffset = xOffset;
    glyph->yOffset = yOffset;
    glyph->xAdvance = xAdvance;
    return glyph;
}

template <class T> Ref<zembla::Object> TypeArgument()
{
    return Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<T>()));
}

// Returns null both for a missing resource and for one of another class. The class test is what
// makes the unchecked conversion at the end valid.
Ref<OrvexEngine::TextAsset> LoadTextResource(const char* path)
{
    Ref<OrvexEngine::Object> loaded =
        OrvexEngine::Resources::Load(String::FromUtf8(path), TypeArgument<OrvexEngine::TextAsset>());
    if (loaded == nullptr || !zembla::ClassIsSubclassOf(loaded->GetManagedClass(),
                                                        zembla::ClassOf<OrvexEngine::TextAsset>(), true))
        return nullptr;
    return Ref<OrvexEngine::TextAsset>::FromObjectUnchecked(loaded.AsObject());
}

// Gives null for an object that is missing or whose engine side is gone, so get_name is called on
// live objects alone.
Ref<String> NameOf(OrvexEngine::Object* object)
{
    return object != nullptr && OrvexEngine::Object::op_Implicit(object) ? Ref<String>(object->get_name())
                                                                         : nullptr;
}
} // namespace

// ---- records -----------------------------------------------------------------

Ref<TextKitGlyph> TextKitGlyph::CopyOf(Ref<TextKitGlyph> source)
{
    // A separate object, so a later change to the copy, such as the padding AddGlyphs adds, does
    // not reach the source. The source must not be null.
    return NewGlyph(source->id, source->x, source->y, source->width, source->height, source->xOffset,
                    source->yOffset, source->xAdvance);
}

void TextKitKerningPair::Ctor(int32_t leftCode, int32_t rightCode, float offset)
{
    left = leftCode;
    right = rightCode;
    xOffset = offset;
}

// The key comes from the same KeyOf that BuildKerningLookup uses, so a key made from two codes
// finds the pair listed for them.
TextKitKerningPairKey::TextKitKerningPairKey(int32_t leftCode, int32_t rightCode)
    : left(leftCode), right(rightCode), key(KeyOf(leftCode, rightCode))
{
}

void TextKitKerningTable::Ctor()
{
    pairs = zembla::New<PairList>();
}

// Searches from the front and returns the first match or -1. The order of the codes counts: (65,
// 86) does not match (86, 65).
int32_t TextKitKerningTable::IndexOfPair(int32_t leftCode, int32_t rightCode)
{
    for (int32_t i = 0; i < pairs->get_Count(); ++i)
    {
        Ref<TextKitKerningPair> pair = pairs->get_Item(i);
        if (pair->left == leftCode && pair->right == rightCode)
            return i;
    }
    return -1;
}

// Appends a repeat of the last pair, or an all-zero pair to an empty table, without AddPair's test
// for duplicates. Until one of the two equal entries is edited, BuildKerningLookup uses the
// earlier one and logs the other.
void TextKitKerningTable::AddPairCopy()
{
    const int32_t count = pairs->get_Count();
    if (count == 0)
    {
        pairs->Add(zembla::New<TextKitKerningPair>(0, 0, 0.0f));
        return;
    }
    Ref<TextKitKerningPair> last = pairs->get_Item(count - 1);
    pairs->Add(zembla::New<TextKitKerningPair>(last->left, last->right, last->xOffset));
}

// Returns 0 when the pair was added and -1 when it is already listed; in that case the listed
// offset stays unchanged.
int32_t TextKitKerningTable::AddPair(int32_t leftCode, int32_t rightCode, float offset)
{
    if (IndexOfPair(leftCode, rightCode) >= 0)
        return -1;
    pairs->Add(zembla::New<TextKitKerningPair>(leftCode, rightCode, offset));
    return 0;
}

// A pair that is not listed is ignored.
void TextKitKerningTable::RemovePair(int32_t leftCode, int32_t rightCode)
{
    const int32_t index = IndexOfPair(leftCode, rightCode);
    if (index >= 0)
        pairs->RemoveAt(index);
}

void TextKitKerningTable::RemovePairAt(int32_t index)
{
    pairs->RemoveAt(index);
}

// Orders by left code, then by right code: (65, 86), (65, 87), (84, 65). The sorted pairs go into
// a new list, so whoever holds the old list still sees the old order.
void TextKitKerningTable::SortPairs()
{
    const int32_t count = pairs->get_Count();
    if (count == 0)
        return;
    Ref<PairList> sorted = zembla::New<PairList>(count);
    for (int32_t i = 0; i < count; ++i)
        sorted->Add(pairs->get_Item(i));
    // Sorts the list's backing array directly. The end is taken from count because the array may
    // have spare slots after the last element. A stable sort keeps duplicates in their listed
    // order, which decides the one BuildKerningLookup uses.
    Ref<TextKitKerningPair>* begin = sorted->_items->Data();
    std::stable_sort(begin, begin + count,
                     [](const Ref<TextKitKerningPair>& a, const Ref<TextKitKerningPair>& b)
                     { return a->left != b->left ? a->left < b->left : a->right < b->right; });
    pairs = sorted;
}

void TextKitLineBreakingTable::Ctor()
{
    noBreakAfterCharacters = zembla::New<TextKitCharacterSet>();
    noBreakBeforeCharacters = zembla::New<TextKitCharacterSet>();
}

// ---- the asset -----------------------------------------------------------------

void TextKitFontAsset::Ctor()
{
    boldWeight = 0.75f;
    boldAdvanceOffset = 7.0f;
    italicSlant = 35;
    // A tab made by BuildGlyphLookup advances by this many spaces; a font with a tab glyph of its
    // own ignores it.
    tabSpaceCount = 10;
}

// Stores padded copies of the glyphs sorted by id, while m_characterSet keeps the ids in the order
// given. The face info is needed first because its padding goes into the copies and its character
// count is set here.
void TextKitFontAsset::AddGlyphs(Ref<Array<Ref<TextKitGlyph>>> glyphs)
{
    if (m_faceInfo == nullptr)
    {
        OrvexEngine::Debug::LogError(
            String::FromUtf8("Font asset: glyphs added before the face info was set."),
            Ref<OrvexEngine::Object>(this));
        return;
    }
    const int32_t count = glyphs->Length();
    m_faceInfo->characterCount = count;
    m_characterSet = Array<int32_t>::New(count);
    Ref<GlyphList> list = zembla::New<GlyphList>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TextKitGlyph> source = (*glyphs)[i];
        Ref<TextKitGlyph> glyph = TextKitGlyph::CopyOf(source);
        // The padding goes on the copy alone: an offset of 20 with padding 5 is stored as 25, and
        // passing the same array again gives 25, not 30.
        glyph->yOffset = source->yOffset + m_faceInfo->padding;
        list->Add(glyph);
        (*m_characterSet)[i] = glyph->id;
    }
    // Sorting in place is valid because the list holds exactly count elements by now. Glyphs with
    // the same id keep their order, and BuildGlyphLookup uses the first of them.
    Ref<TextKitGlyph>* begin = list->_items->Data();
    std::stable_sort(begin, begin + count,
                     [](const Ref<TextKitGlyph>& a, const Ref<TextKitGlyph>& b) { return a->id < b->id; });
    m_glyphList = list;
}

// On an early return the tables stay as they were. If there were none, m_glyphLookup remains null
// and the next OnEnable tries again.
void TextKitFontAsset::BuildLookupTables()
{
    if (m_faceInfo == nullptr)
        return;
    // A point size of 0 or less, or a scale that is not a number, would make
    // every size scale infinite: the asset is left as if it had no face info.
    if (!(m_faceInfo->pointSize > 0.0f) || !std::isfinite(m_faceInfo->pointSize) ||
        !std::isfinite(m_faceInfo->scale))
    {
        OrvexEngine::Debug::LogError(
            String::FromUtf8("Font asset: the face info needs a positive point size and a finite scale; "
                             "its look-up tables are not built."),
            Ref<OrvexEngine::Object>(this));
        return;
    }
    BuildGlyphLookup();
    // The 1 is written into the face info itself, so readers of the scale see it as well.
    if (m_faceInfo->scale == 0.0f)
        m_faceInfo->scale = 1.0f;
    BuildKerningLookup();
    BuildLineBreakingTable();
    // The hashes reflect the names at this moment; a rename shows up after the next build.
    fontNameHash = static_cast<int32_t>(TextKitUtilities::HashText(NameOf(this)));
    materialNameHash = static_cast<int32_t>(TextKitUtilities::HashText(NameOf(m_material.Get())));
}

// Indexes the listed glyphs, then fills in the space, no-break space, line feed, carriage return
// and tab where they are absent. The space comes first because the others take their measures from
// it. Made glyphs go into the look-up alone, not into m_glyphList. Needs m_faceInfo, which
// BuildLookupTables has checked.
void TextKitFontAsset::BuildGlyphLookup()
{
    // Filled as a local and assigned at the end, so m_glyphLookup does not hold a half-built
    // table.
    Ref<GlyphLookup> lookup = zembla::New<GlyphLookup>();
    if (m_glyphList != nullptr)
        for (int32_t i = 0; i < m_glyphList->get_Count(); ++i)
        {
            Ref<TextKitGlyph> glyph = m_glyphList->get_Item(i);
            // Empty entries are skipped, and the first glyph listed for a code is the one used.
            if (glyph != nullptr && !lookup->ContainsKey(glyph->id))
                lookup->Add(glyph->id, glyph);
        }

    const TextKitFaceInfo& face = *m_faceInfo;
    Ref<TextKitGlyph> space;
    if (lookup->TryGetValue(kSpace, &space))
    {
        // The space's box is replaced by one as wide as its advance and as tall as the line:
        // ascender 30 and descender -8 give height 38 and offset 30. The glyph is shared with
        // m_glyphList, so the listed one changes too, but a second build gives the same numbers.
        space->width = space->xAdvance;
        space->height = face.ascender - face.descender;
        space->yOffset = face.ascender;
    }
    else
    {
        // With ascender 30 and point size 36, the made space is 6 wide and advances by 9.
        space = NewGlyph(kSpace, 0.0f, 0.0f, face.ascender / 5.0f, face.ascender - face.descender, 0.0f,
                         face.ascender, face.pointSize / 4.0f);
        lookup->Add(kSpace, space);
    }

    // The copy keeps the space's code: layout reads the no-break space's
    // metrics from it, never its code.
    if (!lookup->ContainsKey(kNoBreakSpace))
        lookup->Add(kNoBreakSpace, TextKitGlyph::CopyOf(space));

    if (!lookup->ContainsKey(kLineFeed))
    {
        // The advance is 0, so a line feed takes up no room along the line despite its width of
        // 10.
        Ref<TextKitGlyph> lineFeed =
            NewGlyph(kLineFeed, 0.0f, 0.0f, 10.0f, space->height, 0.0f, space->yOffset, 0.0f);
        lookup->Add(kLineFeed, lineFeed);
        // Both codes share one glyph object, so the carriage return's glyph has the line feed's
        // id, 10.
        if (!lookup->ContainsKey(kCarriageReturn))
            lookup->Add(kCarriageReturn, lineFeed);
    }

    Ref<TextKitGlyph> tab;
    if (!lookup->TryGetValue(kTab, &tab))
    {
        const float n = static_cast<float>(tabSpaceCount);
        // The width is n spaces plus the n - 1 gaps between them. With a space 6 wide that
        // advances by 9 and n = 10, that is 60 + 27 = 87, and the advance is 90. For a font with
        // its own space, width equals advance and the gaps are 0.
        tab = NewGlyph(kTab, space->x, space->y,
                       space->width * n + (space->xAdvance - space->width) * (n - 1.0f), space->height,
                       space->xOffset, space->yOffset, space->xAdvance * n);
        lookup->Add(kTab, tab);
    }
    // Taken from the tab in the table, whether the font's own or the made one, so the face info
    // agrees with the glyph.
    m_faceInfo->tabWidth = tab->xAdvance;
    m_glyphLookup = lookup;
}

// The table refers to the pairs themselves, so a changed offset takes effect without a rebuild,
// while changed codes need one. With no kerning table the result is an empty look-up, not null.
void TextKitFontAsset::BuildKerningLookup()
{
    Ref<KerningLookup> lookup = zembla::New<KerningLookup>();
    if (m_kerningTable != nullptr && m_kerningTable->pairs != nullptr)
    {
        Ref<TextKitKerningTable::PairList> pairs = m_kerningTable->pairs;
        for (int32_t i = 0; i < pairs->get_Count(); ++i)
        {
            Ref<TextKitKerningPair> pair = pairs->get_Item(i);
            if (pair == nullptr)
                continue;
            const int32_t key = TextKitKerningPairKey::KeyOf(pair->left, pair->right);
            if (!lookup->ContainsKey(key))
            {
                lookup->Add(key, pair);
                continue;
            }
            const std::string message = "Font asset: the kerning pair of characters " +
                                        std::to_string(pair->left) + " and " + std::to_string(pair->right) +
                                        " is listed twice; the first is used.";
            OrvexEngine::Debug::Log(Ref<zembla::Object>(String::FromUtf8(message).AsObject()));
        }
    }
    m_kerningLookup = lookup;
}

// A resource that can't be loaded leaves the empty set made by the table's Ctor, so neither set is
// null after a build.
void TextKitFontAsset::BuildLineBreakingTable()
{
    Ref<TextKitLineBreakingTable> table = zembla::New<TextKitLineBreakingTable>();
    if (Ref<OrvexEngine::TextAsset> leading = LoadTextResource(kNoBreakAfterResource))
        table->noBreakAfterCharacters = LoadCharacterSet(leading);
    if (Ref<OrvexEngine::TextAsset> following = LoadTextResource(kNoBreakBeforeResource))
        table->noBreakBeforeCharacters = LoadCharacterSet(following);
    m_lineBreakingTable = table;
}

// Answers false for all codes until the glyph table is built.
bool TextKitFontAsset::ContainsCode(int32_t code)
{
    return m_glyphLookup != nullptr && m_glyphLookup->ContainsKey(code);
}

// Returns true when nothing is missing, also for null text, which gives an empty list. Before the
// tables are built it returns false with a null list, so callers must test the list before reading
// it. A character missing twice is listed twice.
bool TextKitFontAsset::ListMissingCharacters(Ref<String> text, Ref<zembla::List<char16_t>>* missing)
{
    if (m_glyphLookup == nullptr)
    {
        *missing = nullptr;
        return false;
    }
    Ref<zembla::List<char16_t>> list = zembla::New<zembla::List<char16_t>>();
    // Goes by UTF-16 units, so a character above U+FFFF is tested as its two surrogate halves, not
    // by its own code.
    if (text != nullptr)
        for (char16_t unit : text->View())
            if (!m_glyphLookup->ContainsKey(static_cast<int32_t>(unit)))
                list->Add(unit);
    *missing = list;
    return list->get_Count() == 0;
}

// Takes each UTF-16 unit of the text once, line breaks included, so a line feed in the resource
// becomes a member of the set. A null asset or text gives an empty set.
Ref<TextKitCharacterSet> TextKitFontAsset::LoadCharacterSet(Ref<OrvexEngine::TextAsset> asset)
{
    Ref<TextKitCharacterSet> set = zembla::New<TextKitCharacterSet>();
    Ref<String> text = asset != nullptr ? asset->get_text() : nullptr;
    if (text != nullptr)
        for (char16_t unit : text->View())
            if (!set->ContainsKey(static_cast<int32_t>(unit)))
                set->Add(static_cast<int32_t>(unit), unit);
    return set;
}

uint32_t TextKitFontAsset::HashText(Ref<String> text)
{
    return TextKitUtilities::HashText(text);
}

void TextKitFontAsset::OnEnable()
{
    // An asset that already has its table is not rebuilt, so changed glyphs or pairs need a direct
    // call to BuildLookupTables.
    if (m_glyphLookup == nullptr)
        BuildLookupTables();
}

// The new tab size takes effect because the rebuild starts from m_glyphList, which does not
// contain the tab made earlier.
void TextKitFontAsset::OnValidate()
{
    if (tabSpaceCount == m_appliedTabSize)
        return;
    // Recorded before the build, so a rejected face info is not tried again here until the tab
    // size changes once more.
    m_appliedTabSize = tabSpaceCount;
    BuildLookupTables();
}

// ---- metadata --------------------------------------------------------------------

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
constexpr uint32_t kPrivate = zembla::kFieldAttrPrivate;
// For the tables that BuildLookupTables makes: they are kept out of the stored asset and derived
// again from the serialized lists.
constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
constexpr uint32_t kSerializable = zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable;
constexpr uint32_t kMessage = zembla::kMethodAttrPrivate;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<TextKitFaceInfo>& c)
{
    using F = TextKitFaceInfo;
    c.Name("", "TextKitFaceInfo").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, F, name, kPublic);
    ZEMBLA_FIELD(c, F, pointSize, kPublic);
    ZEMBLA_FIELD(c, F, scale, kPublic);
    ZEMBLA_FIELD(c, F, characterCount, kPublic);
    ZEMBLA_FIELD(c, F, lineHeight, kPublic);
    ZEMBLA_FIELD(c, F, baseline, kPublic);
    ZEMBLA_FIELD(c, F, ascender, kPublic);
    ZEMBLA_FIELD(c, F, descender, kPublic);
    ZEMBLA_FIELD(c, F, meanLine, kPublic);
    ZEMBLA_FIELD(c, F, superscriptOffset, kPublic);
    ZEMBLA_FIELD(c, F, subscriptOffset, kPublic);
    ZEMBLA_FIELD(c, F, subscriptScale, kPublic);
    ZEMBLA_FIELD(c, F, underlineOffset, kPublic);
    ZEMBLA_FIELD(c, F, underlineThickness, kPublic);
    // Stored with the face info, but overwritten by each glyph table build.
    ZEMBLA_FIELD(c, F, tabWidth, kPublic);
    ZEMBLA_FIELD(c, F, padding, kPublic);
    ZEMBLA_FIELD(c, F, atlasWidth, kPublic);
    ZEMBLA_FIELD(c, F, atlasHeight, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitGlyph>& c)
{
    using G = TextKitGlyph;
    c.Name("", "TextKitGlyph").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, G, id, kPublic);
    ZEMBLA_FIELD(c, G, x, kPublic);
    ZEMBLA_FIELD(c, G, y, kPublic);
    ZEMBLA_FIELD(c, G, width, kPublic);
    ZEMBLA_FIELD(c, G, height, kPublic);
    ZEMBLA_FIELD(c, G, xOffset, kPublic);
    ZEMBLA_FIELD(c, G, yOffset, kPublic);
    ZEMBLA_FIELD(c, G, xAdvance, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitKerningPair>& c)
{
    c.Name("", "TextKitKerningPair").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, TextKitKerningPair, left, kPublic);
    ZEMBLA_FIELD(c, TextKitKerningPair, right, kPublic);
    ZEMBLA_FIELD(c, TextKitKerningPair, xOffset, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitKerningPairKey>& c)
{
    // Not marked serializable, unlike the pair it stands for: the key can be worked out again from
    // the two codes.
    c.Name("", "TextKitKerningPairKey").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, TextKitKerningPairKey, left, kPublic);
    ZEMBLA_FIELD(c, TextKitKerningPairKey, right, kPublic);
    ZEMBLA_FIELD(c, TextKitKerningPairKey, key, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitKerningTable>& c)
{
    c.Name("", "TextKitKerningTable").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, TextKitKerningTable, pairs, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitLineBreakingTable>& c)
{
    c.Name("", "TextKitLineBreakingTable").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, TextKitLineBreakingTable, noBreakAfterCharacters, kPublic);
    ZEMBLA_FIELD(c, TextKitLineBreakingTable, noBreakBeforeCharacters, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitFontCreationSettings>& c)
{
    using S = TextKitFontCreationSettings;
    c.Name("", "TextKitFontCreationSettings").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, S, sourceFontPath, kPublic);
    ZEMBLA_FIELD(c, S, pointSizeMode, kPublic);
    ZEMBLA_FIELD(c, S, pointSize, kPublic);
    ZEMBLA_FIELD(c, S, padding, kPublic);
    ZEMBLA_FIELD(c, S, packingMode, kPublic);
    ZEMBLA_FIELD(c, S, atlasWidth, kPublic);
    ZEMBLA_FIELD(c, S, atlasHeight, kPublic);
    ZEMBLA_FIELD(c, S, characterSetMode, kPublic);
    ZEMBLA_FIELD(c, S, fontStyle, kPublic);
    ZEMBLA_FIELD(c, S, fontStyleModifier, kPublic);
    ZEMBLA_FIELD(c, S, renderMode, kPublic);
    ZEMBLA_FIELD(c, S, includeKerning, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitFontAsset>& c)
{
    using A = TextKitFontAsset;
    c.Name("", "TextKitFontAsset")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, A, m_assetKind, kPrivate).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, A, m_faceInfo, kPrivate).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, A, fontNameHash, kPublic);
    ZEMBLA_FIELD(c, A, m_atlas, kPublic);
    ZEMBLA_FIELD(c, A, m_material, kPublic);
    ZEMBLA_FIELD(c, A, materialNameHash, kPublic);
    ZEMBLA_FIELD(c, A, m_glyphList, kPrivate).Attribute<OrvexEngine::SerializeField>();
    // Not stored, so a newly loaded asset has no table, and that is the state OnEnable tests for.
    ZEMBLA_FIELD(c, A, m_glyphLookup, kRunTime);
    ZEMBLA_FIELD(c, A, m_kerningLookup, kRunTime);
    ZEMBLA_FIELD(c, A, m_kerningTable, kPrivate).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, A, m_spareRef, kPrivate).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, A, m_lineBreakingTable, kRunTime);
    ZEMBLA_FIELD(c, A, m_creationSettings, kPublic);
    ZEMBLA_FIELD(c, A, m_characterSet, kPrivate).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, A, regularWeight, kPublic);
    ZEMBLA_FIELD(c, A, regularAdvanceOffset, kPublic);
    ZEMBLA_FIELD(c, A, boldWeight, kPublic);
    ZEMBLA_FIELD(c, A, boldAdvanceOffset, kPublic);
    ZEMBLA_FIELD(c, A, italicSlant, kPublic);
    ZEMBLA_FIELD(c, A, tabSpaceCount, kPublic);
    // Stored with the asset, so OnValidate compares against the last applied tab size even after a
    // reload.
    ZEMBLA_FIELD(c, A, m_appliedTabSize, kPrivate).Attribute<OrvexEngine::SerializeField>();
    // Registered under their names as private methods; besides them, just the fields are described
    // for this class.
    c.Method<&A::OnEnable>("OnEnable", kMessage);
    c.Method<&A::OnValidate>("OnValidate", kMessage);
}

ZEMBLA_REGISTER(TextKitFaceInfo);
ZEMBLA_REGISTER(TextKitGlyph);
ZEMBLA_REGISTER(TextKitKerningPair);
ZEMBLA_REGISTER(TextKitKerningPairKey);
ZEMBLA_REGISTER(TextKitKerningTable);
ZEMBLA_REGISTER(TextKitLineBreakingTable);
ZEMBLA_REGISTER(TextKitFontCreationSettings);
ZEMBLA_REGISTER(TextKitFontAsset);
} // namespace text_kit
