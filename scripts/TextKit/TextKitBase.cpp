/*
 * Holds the settings and working state of a text component and turns changes to them into rebuild
 * requests. Text arrives as a string, as a format with up to three numbers, or as characters;
 * m_inputKind records which, and ConvertInputToCodes brings string and formatted input into
 * m_codeBuffer. The setters store a value, raise flags such as m_needsRebuild, m_sizeDirty and
 * m_inputDirty, and mark geometry or layout dirty as the property requires. SaveLayoutState and
 * RestoreLayoutState let a layout pass go back to an earlier character. The description functions
 * at the end tell the runtime which fields are saved and which methods it can call by name.
 */
#include "scripts/TextKit/TextKitBase.h"

#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Serialization.h"
#include "scripts/TextKit/TextKitInlineGraphics.h"
#include "scripts/TextKit/TextKitShaderIds.h"
#include "scripts/TextKit/TextKitStyles.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitTextInput.h"

#include <cmath>
#include <string>

namespace text_kit
{
using OrvexEngine::Object;
using zembla::Array;
using zembla::Ref;

// One value shared by the whole class and also exposed as a static field below. It must not be
// built from kWhite32: objects of one source file are initialised in order of definition, and
// kWhite32 comes later.
TextKitBase::Color32 TextKitBase::s_defaultSpriteColor(255, 255, 255, 255);

namespace
{
const TextKitBase::Color32 kWhite32(255, 255, 255, 255);

// Makes a stack over a fresh array of 16 entries. Each call allocates its own array, so the size,
// indent, colour and style stacks of one text do not share storage with each other or with another
// text.
template <class T> TextKitValueStack<T> NewStack()
{
    return TextKitValueStack<T>(Array<T>::New(16));
}

// Compares by the engine's own equality instead of by address. Taking base pointers lets fonts and
// materials go through the same test, and either side may be null.
bool SameObject(Object* a, Object* b)
{
    return Object::op_Equality(a, b);
}

// Sizes, scales and spacings feed float-to-integer conversions and loop
// bounds of the layout: a value that is not a finite number is refused, the
// stored one kept, with one warning.
bool RefuseNonFinite(float value, const char* property, Object* context)
{
    // False means the value may be stored. NaN and both infinities fail this test and go on to the
    // warning.
    if (std::isfinite(value))
        return false;
    // The property name comes from the caller, in the macros as the text of their name argument,
    // so the warning says which setter was used.
    const std::string message =
        std::string("Text: ") + property + " must be a finite number; the value is kept.";
    // The component is passed as the context object, which ties the warning to the text that
    // received the value.
    OrvexEngine::Debug::LogWarning(Ref<zembla::Object>(zembla::String::FromUtf8(message.c_str()).AsObject()),
                                   Ref<Object>(context));
    // True tells the setter to return at once, before it stores anything or raises a flag.
    return true;
}

bool RefuseNonFinite(OrvexEngine::Vector4 value, const char* property, Object* context)
{
    // One bad component refuses the whole vector. A margin of (0, 0, NaN, 0) leaves the stored
    // four values as they were instead of taking the three good ones.
    const bool finite =
        std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) && std::isfinite(value.w);
    // Hands NAN to the float overload purely to reach its warning and its true result, so a vector
    // with several bad components still gives one message. A finite vector stops at the first
    // operand and logs nothing.
    return !finite && RefuseNonFinite(NAN, property, context);
}

// Every other value type is always taken.
template <class T> bool RefuseNonFinite(T, const char*, Object*)
{
    // Lets the setter macros call RefuseNonFinite for any property type. A bool or int32_t matches
    // this template exactly and so does not convert to float; for float and Vector4 the plain
    // overloads win over the template.
    return false;
}
} // namespace

void TextKitBase::Ctor()
{
    // The fields are filled first and the base constructor runs at the very end, so whatever that
    // constructor calls on this object finds the caches, stacks and arrays in place.
    m_typefaceCache = zembla::New<FontCache>();
    m_materialCache = zembla::New<MaterialCache>();
    m_textColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    m_textColorBytes = kWhite32;
    m_cornerColors = TextKitCornerColors(Color(1.0f, 1.0f, 1.0f, 1.0f));
    m_materialFaceColor = kWhite32;
    m_materialOutlineColor = Color32(0, 0, 0, 255);
    m_inlineSpriteColor = kWhite32;
    // Both sizes start equal. set_textSize keeps them equal while auto fit is off and lets them
    // part once it is on.
    m_textSize = 36.0f;
    m_manualTextSize = 36.0f;
    m_textSizeStack = NewStack<float>();
    m_indentHistory = NewStack<float>();
    m_colorHistory = NewStack<Color32>();
    m_styleHistory = NewStack<int32_t>();
    m_areaCorners = Array<Vector3>::New(4);
    m_wrapBalance = 0.4f;
    m_parseTags = true;
    m_parseEscapes = true;
    m_skipCulling = true;
    // The three limits share one sentinel for no limit. A new text therefore starts with
    // characters, words and lines unrestricted.
    m_visibleCharacterLimit = kNoLimit;
    m_visibleWordLimit = kNoLimit;
    m_visibleLineLimit = kNoLimit;
    m_shownPage = 1;
    m_areaMargins = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    m_tagWidthLimit = -1.0f;
    m_layoutFlexHeight = -1.0f;
    m_layoutFlexWidth = -1.0f;
    // Marks both preferred sizes as not yet computed. The layout snapshots carry these two fields
    // too, so a restore can bring the sentinel back.
    m_cachedPreferredWidth = kSizeNotComputed;
    m_cachedPreferredHeight = kSizeNotComputed;
    // Scratch space for reading one tag: 64 characters and 8 attributes. The counts set to zero
    // below say how much of it is in use, so the arrays themselves need no clearing.
    m_tagChars = Array<char16_t>::New(64);
    m_tagAttributes = Array<TextKitTagAttribute>::New(8);
    m_expandingCount = 0;
    m_tagCharsUsed = 0;
    m_tagAttributeCount = 0;
    m_linkInProgress = TextKitLinkRecord{};
    // Allocated once and refilled by SetText. m_formattedLength tells how much of it belongs to
    // the latest call, so characters beyond that length have no meaning.
    m_formattedChars = Array<char16_t>::New(TextKitTextInput::kFormattedCapacity);
    m_elementList = zembla::New<zembla::List<char16_t>>();
    // True for a newly made text. The field is among the stored ones, so a loaded text takes the
    // saved value in its place.
    m_firstAllocation = true;
    m_tagColor = kWhite32;
    // Copies the first ten entries of the shared table, indexes 0 to 9, into an array owned by
    // this text. The array length and the loop bound have to change together.
    m_roundingAddends = Array<float>::New(10);
    for (int32_t i = 0; i < 10; ++i)
        (*m_roundingAddends)[i] = TextKitTextInput::kRoundingAddends[i];
    m_largeExtent = Vector2(1000000.0f, 1000000.0f);
    // Both snapshots start value-initialised, so their counts and indexes are zero until
    // SaveLayoutState fills them.
    m_wrapPointState = TextKitLayoutState{};
    m_lineStartState = TextKitLayoutState{};
    m_buildPassCount = 0;
    m_charWrapRetryCount = 0;
    m_isMaskingActive = false;
    // Kept last: moved to the top, it would run while the fields above are still unset.
    MaskableGraphic::Ctor();
}

// ---- text input ---------------------------------------------------------------

void TextKitBase::MarkInputChanged()
{
    // Common end of the text setters. m_inputDirty asks for ConvertInputToCodes, which clears it
    // again; the other flags and the two marks ask for new sizes, geometry and layout. Callers set
    // m_inputKind before coming here, so whatever reacts to the marks sees the right kind of
    // input.
    m_inputDirty = true;
    m_needsRebuild = true;
    m_sizeDirty = true;
    MarkGeometryDirty();
    MarkLayoutDirty();
}

void TextKitBase::set_text(Ref<zembla::String> value)
{
    // Only the reference and the input kind are recorded here; the conversion to codes waits for
    // ConvertInputToCodes. There is no test for an equal string, so setting the same text again
    // still marks everything changed.
    m_sourceText = value;
    m_inputKind = kTextKitInputString;
    MarkInputChanged();
}

void TextKitBase::SetText(Ref<zembla::String> format, float value0)
{
    // The shorter overloads fill the absent numbers with kMissingValue and share the three-value
    // path, so the comparison with the last call is written once.
    SetText(format, value0, TextKitTextInput::kMissingValue, TextKitTextInput::kMissingValue);
}

void TextKitBase::SetText(Ref<zembla::String> format, float value0, float value1)
{
    SetText(format, value0, value1, TextKitTextInput::kMissingValue);
}

void TextKitBase::SetText(Ref<zembla::String> format, float value0, float value1, float value2)
{
    // Skips the formatting when the format and the three numbers equal the remembered ones. The
    // numbers are compared exactly, so the smallest difference formats again, even if the printed
    // digits would come out the same.
    if (zembla::String::op_Equality(format, m_lastFormat) && value0 == m_lastValue0 &&
        value1 == m_lastValue1 && value2 == m_lastValue2)
        return;
    // The last two remembered values are reset before formatting and set again only if the format
    // really used them. A number that was passed but not written is thus not remembered, and
    // m_lastValue0 keeps its earlier value in that case.
    m_lastFormat = format;
    m_lastValue1 = TextKitTextInput::kMissingValue;
    m_lastValue2 = TextKitTextInput::kMissingValue;
    const TextKitTextInput::FormatResult result =
        TextKitTextInput::FormatValues(format, value0, value1, value2, m_formattedChars);
    // writtenValues has one bit for each number: 1 for value0, 2 for value1, 4 for value2. With a
    // result of 5, which is 4 + 1, value0 and value2 are remembered and m_lastValue1 stays at
    // kMissingValue.
    if ((result.writtenValues & 1u) != 0)
        m_lastValue0 = value0;
    if ((result.writtenValues & 2u) != 0)
        m_lastValue1 = value1;
    if ((result.writtenValues & 4u) != 0)
        m_lastValue2 = value2;
    // The length has to be kept beside the array, whose own length is its capacity and not that of
    // the text.
    m_formattedLength = result.length;
    m_inputKind = kTextKitInputFormatted;
    MarkInputChanged();
}

void TextKitBase::SetTextImmediate(Ref<zembla::String> value)
{
    // Converts at once instead of waiting for ConvertInputToCodes. The escape switch is read at
    // this moment, and m_sourceText is left untouched.
    TextKitTextInput::StringToCodeBuffer(value, m_codeBuffer, m_parseEscapes);
    // Marks the code buffer itself as the input, so ConvertInputToCodes does not overwrite it from
    // the string or the formatted characters.
    m_inputKind = kTextKitInputCodes;
    MarkInputChanged();
}

void TextKitBase::SetCharacters(Ref<Array<char16_t>> chars)
{
    // When the conversion reports failure, the input kind and the flags stay as they were and the
    // text goes on with its previous kind of input.
    if (!TextKitTextInput::CharactersToCodeBuffer(chars, m_codeBuffer))
        return;
    m_inputKind = kTextKitInputCodes;
    // Raises these two flags directly instead of calling MarkInputChanged, so m_sizeDirty is not
    // raised and neither geometry nor layout is marked from here.
    m_needsRebuild = true;
    m_inputDirty = true;
}

void TextKitBase::ConvertInputToCodes()
{
    // Cleared before the work starts, so a flag raised again during the conversion or the buffer
    // sizing is not lost.
    m_inputDirty = false;
    // Escapes are resolved for string input only; formatted characters are copied up to
    // m_formattedLength. For kTextKitInputCodes neither branch runs, because SetTextImmediate or
    // SetCharacters has already filled m_codeBuffer.
    if (m_inputKind == kTextKitInputString)
        TextKitTextInput::StringToCodeBuffer(m_sourceText, m_codeBuffer, m_parseEscapes);
    else if (m_inputKind == kTextKitInputFormatted)
        TextKitTextInput::CopyInputBuffer(m_formattedChars, m_formattedLength, m_codeBuffer);
    // Runs for all input kinds, since the buffers have to fit the codes no matter who wrote them.
    SizeTextBuffers(m_codeBuffer);
}

// ---- layout snapshots -----------------------------------------------------------

void TextKitBase::SaveLayoutState(TextKitLayoutState& state, int32_t index, int32_t count)
{
    // Copies the running values of a layout pass into the caller's snapshot. m_layoutInfo must
    // exist, as linkCount is read through it without a test. Index and count come from the caller:
    // index is given back by RestoreLayoutState, count is the basis of the character count there.
    state.previousBreakIndex = index;
    state.characterCount = count;
    state.laidVisibleCount = m_laidVisibleCount;
    state.laidSpriteCount = m_laidSpriteCount;
    state.linkCount = m_layoutInfo->linkCount;
    state.lineFirstIndex = m_lineFirstIndex;
    state.lineFirstVisibleIndex = m_lineFirstVisibleIndex;
    state.lineLastVisibleIndex = m_lineLastVisibleIndex;
    state.lineNumber = m_currentLine;
    state.topExtent = m_topExtent;
    state.bottomExtent = m_bottomExtent;
    state.lineTopExtent = m_lineTopExtent;
    state.lineBottomExtent = m_lineBottomExtent;
    state.lineStartTop = m_lineStartTop;
    state.xAdvance = m_penX;
    // The preferred sizes belong to the snapshot as well, so growth measured after this point is
    // undone when the pass goes back.
    state.preferredWidth = m_cachedPreferredWidth;
    state.preferredHeight = m_cachedPreferredHeight;
    state.style = m_activeStyleFlags;
    state.sizeScale = m_sizeScale;
    state.activeTextSize = m_activeTextSize;
    state.baselineShift = m_baselineShift;
    state.lineDrop = m_lineDrop;
    const Ref<Array<TextKitLineRecord>>& lines = m_layoutInfo->lines;
    if (lines != nullptr && m_currentLine >= 0 && m_currentLine < lines->Length())
        state.lineRecord = (*lines)[m_currentLine];
    state.tagColor = m_tagColor;
    // The stacks are taken together with the current colour, size and style, so that the active
    // values and their histories stay a matching set.
    state.colorHistory = m_colorHistory;
    state.textSizeStack = m_textSizeStack;
    state.styleHistory = m_styleHistory;
    state.laidExtents = m_laidExtents;
    state.inNoParse = m_inNoParse;
}

int32_t TextKitBase::RestoreLayoutState(const TextKitLayoutState& state)
{
    // Continues behind the saved character. A snapshot taken with count 11 resumes with
    // m_laidCharacterCount at 12, so that character is not counted twice. The fields below mirror
    // SaveLayoutState, and a field added to one method must be added to the other.
    m_laidCharacterCount = state.characterCount + 1;
    m_laidVisibleCount = state.laidVisibleCount;
    m_laidSpriteCount = state.laidSpriteCount;
    m_layoutInfo->linkCount = state.linkCount;
    m_lineFirstIndex = state.lineFirstIndex;
    m_lineFirstVisibleIndex = state.lineFirstVisibleIndex;
    m_lineLastVisibleIndex = state.lineLastVisibleIndex;
    // The line number goes back along with the line's extents, offsets and pen position; restoring
    // just some of them would mix values of two different lines.
    m_currentLine = state.lineNumber;
    m_topExtent = state.topExtent;
    m_bottomExtent = state.bottomExtent;
    m_lineTopExtent = state.lineTopExtent;
    m_lineBottomExtent = state.lineBottomExtent;
    m_lineStartTop = state.lineStartTop;
    m_penX = state.xAdvance;
    m_cachedPreferredWidth = state.preferredWidth;
    m_cachedPreferredHeight = state.preferredHeight;
    m_activeStyleFlags = state.style;
    m_sizeScale = state.sizeScale;
    m_activeTextSize = state.activeTextSize;
    m_baselineShift = state.baselineShift;
    m_lineDrop = state.lineDrop;
    const Ref<Array<TextKitLineRecord>>& lines = m_layoutInfo->lines;
    // Puts the saved record back under the saved line number, with the same bounds test as the
    // save. Records of later lines are not touched, so they still hold what the abandoned attempt
    // wrote.
    if (lines != nullptr && state.lineNumber >= 0 && state.lineNumber < lines->Length())
        (*lines)[state.lineNumber] = state.lineRecord;
    m_tagColor = state.tagColor;
    m_colorHistory = state.colorHistory;
    m_textSizeStack = state.textSizeStack;
    m_styleHistory = state.styleHistory;
    m_laidExtents = state.laidExtents;
    m_inNoParse = state.inNoParse;
    // The caller's scan position is not a field of this class, so it is returned: the caller has
    // to continue from this index itself.
    return state.previousBreakIndex;
}

// ---- font and materials -----------------------------------------------------------

void TextKitBase::set_font(Ref<TextKitFontAsset> value)
{
    // An equal font ends here, which spares the font lookup and a full layout.
    if (SameObject(m_typeface.Get(), value.Get()))
        return;
    // Stored before the call below, because ResolveFontAsset takes no argument and can learn of
    // the new font only through the fields.
    m_typeface = value;
    ResolveFontAsset();
    m_needsRebuild = true;
    m_sizeDirty = true;
    MarkGeometryDirty();
    MarkLayoutDirty();
}

void TextKitBase::set_commonMaterial(Ref<Material> value)
{
    if (SameObject(m_commonMaterial.Get(), value.Get()))
        return;
    // Raised before the material is applied, so ApplySharedMaterial already runs with the change
    // on record. The setter does not assign m_commonMaterial itself; it hands the value to that
    // method.
    m_materialChanged = true;
    ApplySharedMaterial(value);
    m_needsRebuild = true;
    MarkGeometryDirty();
    MarkLayoutDirty();
}

Ref<TextKitBase::Material> TextKitBase::get_instanceMaterial()
{
    // Reading has a side effect: the first read, while there is no instance material, applies one
    // made from the shared material. What is returned is m_commonMaterial, read after that call,
    // so the caller gets what the call left in it.
    if (m_instanceMaterial.IsNull())
        ApplyInstanceMaterial(m_commonMaterial);
    return m_commonMaterial;
}

void TextKitBase::set_instanceMaterial(Ref<Material> value)
{
    // Unlike the two neighbouring material setters, this one has no test for an equal material, so
    // passing the same one again applies it again and asks for a rebuild.
    ApplyInstanceMaterial(value);
    m_needsRebuild = true;
    MarkGeometryDirty();
    MarkLayoutDirty();
}

void TextKitBase::set_unmaskedMaterial(Ref<Material> value)
{
    if (SameObject(m_unmaskedMaterial.Get(), value.Get()))
        return;
    // Same order as in set_commonMaterial, with ApplyBaseMaterial as the method that receives the
    // value.
    m_materialChanged = true;
    ApplyBaseMaterial(value);
    m_needsRebuild = true;
    MarkGeometryDirty();
    MarkLayoutDirty();
}

// ---- colours --------------------------------------------------------------------

void TextKitBase::set_color(Color value)
{
    // An unchanged colour asks for nothing. A changed one marks geometry alone, as colour does not
    // move or resize the text.
    if (value == m_textColor)
        return;
    m_textColor = value;
    m_needsRebuild = true;
    MarkGeometryDirty();
}

void TextKitBase::set_alpha(float value)
{
    // Replaces the alpha and keeps red, green and blue. There is no equality test, so a fade that
    // calls this each frame asks for new geometry each frame.
    m_textColor.a = value;
    m_needsRebuild = true;
    MarkGeometryDirty();
}

// Setters for properties that change the vertices but not the measured size: the layout is not
// marked. A refused value returns before the store. An equal value is not skipped and asks for a
// rebuild like a new one.
#define TEXT_KIT_VERTEX_SETTER(name, field, type)                                                            \
    void TextKitBase::set_##name(type value)                                                                 \
    {                                                                                                        \
        if (RefuseNonFinite(value, #name, this))                                                             \
            return;                                                                                          \
        field = value;                                                                                       \
        m_needsRebuild = true;                                                                               \
        MarkGeometryDirty();                                                                                 \
    }

// Of this group only margin can be refused, through the Vector4 overload; the bool, int32_t and
// corner colour values go to the overload that takes everything.
TEXT_KIT_VERTEX_SETTER(tintInlineSprites, m_tintInlineSprites, bool)
TEXT_KIT_VERTEX_SETTER(useCornerColors, m_useCornerColors, bool)
TEXT_KIT_VERTEX_SETTER(cornerColors, m_cornerColors, TextKitCornerColors)
TEXT_KIT_VERTEX_SETTER(shownPage, m_shownPage, int32_t)
TEXT_KIT_VERTEX_SETTER(margin, m_areaMargins, Vector4)

void TextKitBase::set_orthographicScale(bool value)
{
    m_needsRebuild = true;
    m_orthographicScale = value;
    MarkGeometryDirty();
}

// Equal skips; P; stores; V.
#define TEXT_KIT_EQUAL_VERTEX_SETTER(name, field, type)                                                      \
    void TextKitBase::set_##name(type value)                                                                 \
    {                                                                                                        \
        if (value == field)                                                                                  \
            return;                                                                                          \
        m_needsRebuild = true;                                                                               \
        field = value;                                                                                       \
        MarkGeometryDirty();                                                                                 \
    }

TEXT_KIT_EQUAL_VERTEX_SETTER(ignoreColorTags, m_ignoreColorTags, bool)
TEXT_KIT_EQUAL_VERTEX_SETTER(alignment, m_alignment, int32_t)
TEXT_KIT_EQUAL_VERTEX_SETTER(uMapping, m_uMapping, int32_t)
TEXT_KIT_EQUAL_VERTEX_SETTER(vMapping, m_vMapping, int32_t)
TEXT_KIT_EQUAL_VERTEX_SETTER(visibleCharacterLimit, m_visibleCharacterLimit, int32_t)
TEXT_KIT_EQUAL_VERTEX_SETTER(visibleWordLimit, m_visibleWordLimit, int32_t)

// The material values: without a shared material the last value; else read
// from the material, kept and returned.
TextKitBase::Color32 TextKitBase::ReadMaterialColor(int32_t nameID, Color32& kept)
{
    // The parameter kept refers to the component's own field, so a read also refreshes that field.
    // Once the material is gone, the getter goes on returning the last value read or set.
    if (Object::op_Implicit(m_commonMaterial.Get()))
        kept = Color32::op_Implicit(m_commonMaterial->GetColor(nameID));
    return kept;
}

TextKitBase::Color32 TextKitBase::get_materialFaceColor()
{
    return ReadMaterialColor(TextKitShaderIds::FaceColorId, m_materialFaceColor);
}

TextKitBase::Color32 TextKitBase::get_materialOutlineColor()
{
    return ReadMaterialColor(TextKitShaderIds::OutlineColorId, m_materialOutlineColor);
}

float TextKitBase::get_materialOutlineWidth()
{
    // Same rule as ReadMaterialColor, written out because the width is a float and needs no colour
    // conversion.
    if (Object::op_Implicit(m_commonMaterial.Get()))
        m_materialOutlineWidth = m_commonMaterial->GetFloat(TextKitShaderIds::OutlineWidthId);
    return m_materialOutlineWidth;
}

// The material setters: the component applies the value first; P; stores; V.
void TextKitBase::set_materialFaceColor(Color32 value)
{
    // The order matters for later reads: while a shared material exists, the getter overwrites the
    // stored field with the material's own colour. The value stored here is what is returned when
    // there is no material.
    ApplyFaceColor(value);
    StoreMaterialValue(m_materialFaceColor, value);
}

void TextKitBase::set_materialOutlineColor(Color32 value)
{
    ApplyOutlineColor(value);
    StoreMaterialValue(m_materialOutlineColor, value);
}

void TextKitBase::set_materialOutlineWidth(float value)
{
    ApplyOutlineWidth(value);
    StoreMaterialValue(m_materialOutlineWidth, value);
}

// ---- size and style -------------------------------------------------------------

void TextKitBase::set_textSize(float value)
{
    if (RefuseNonFinite(value, "textSize", this))
        return;
    // The flags and marks come before the store, so nothing that runs inside the marking calls may
    // count on the new size.
    m_needsRebuild = true;
    m_sizeDirty = true;
    MarkGeometryDirty();
    MarkLayoutDirty();
    m_textSize = value;
    // Remembers the size chosen by hand. Setting 24 with auto fit off makes both fields 24;
    // setting 18 with auto fit on then makes m_textSize 18 and leaves m_manualTextSize at 24.
    if (!m_autoFit)
        m_manualTextSize = value;
}

// The auto-size group: stores; V, L; no flag.
#define TEXT_KIT_FIT_SETTER(name, field, type)                                                               \
    void TextKitBase::set_##name(type value)                                                                 \
    {                                                                                                        \
        if (RefuseNonFinite(value, #name, this))                                                             \
            return;                                                                                          \
        field = value;                                                                                       \
        MarkGeometryDirty();                                                                                 \
        MarkLayoutDirty();                                                                                   \
    }

// Switching auto fit here changes the switch alone; m_textSize and m_manualTextSize are not
// touched. The bool is taken as it is, while the two size bounds have to be finite.
TEXT_KIT_FIT_SETTER(autoFit, m_autoFit, bool)
TEXT_KIT_FIT_SETTER(fitMinSize, m_fitMinSize, float)
TEXT_KIT_FIT_SETTER(fitMaxSize, m_fitMaxSize, float)

void TextKitBase::set_styleFlags(int32_t value)
{
    m_styleFlags = value;
    m_needsRebuild = true;
    // Of the setters in this part of the class, this one and set_addExtraPadding are the two that
    // ask for the padding to be worked out again.
    m_paddingDirty = true;
    MarkGeometryDirty();
    MarkLayoutDirty();
}

// ---- spacing and wrapping -------------------------------------------------------

// Equal skips; P, S; V, L; stores.
#define TEXT_KIT_EQUAL_SIZE_SETTER(name, field, type)                                                        \
    void TextKitBase::set_##name(type value)                                                                 \
    {                                                                                                        \
        if (value == field || RefuseNonFinite(value, #name, this))                                           \
            return;                                                                                          \
        m_needsRebuild = true;                                                                               \
        m_sizeDirty = true;                                                                                  \
        MarkGeometryDirty();                                                                                 \
        MarkLayoutDirty();                                                                                   \
        field = value;                                                                                       \
    }

// Equality is tested first, yet NaN still reaches the refusal, because it compares unequal to
// every number, itself included. The store comes last, after both marking calls, so code run by
// those calls still sees the old spacing.
TEXT_KIT_EQUAL_SIZE_SETTER(letterSpacing, m_letterSpacing, float)
TEXT_KIT_EQUAL_SIZE_SETTER(lineGap, m_lineGap, float)
TEXT_KIT_EQUAL_SIZE_SETTER(paragraphGap, m_paragraphGap, float)
TEXT_KIT_EQUAL_SIZE_SETTER(maxWidthAdjust, m_maxWidthAdjust, float)
TEXT_KIT_EQUAL_SIZE_SETTER(useKerning, m_useKerning, bool)

void TextKitBase::set_wrapWords(bool value)
{
    if (value == m_wrapWords)
        return;
    m_needsRebuild = true;
    // Unlike the spacing setters, this one also has the input converted again. For text already
    // held as codes, that pass leaves the codes alone and only sizes the buffers.
    m_inputDirty = true;
    m_sizeDirty = true;
    m_wrapWords = value;
    MarkGeometryDirty();
    MarkLayoutDirty();
}

// Stores; P, S; V, L.
#define TEXT_KIT_SIZE_SETTER(name, field, type)                                                              \
    void TextKitBase::set_##name(type value)                                                                 \
    {                                                                                                        \
        if (RefuseNonFinite(value, #name, this))                                                             \
            return;                                                                                          \
        field = value;                                                                                       \
        m_needsRebuild = true;                                                                               \
        m_sizeDirty = true;                                                                                  \
        MarkGeometryDirty();                                                                                 \
        MarkLayoutDirty();                                                                                   \
    }

// These two store first and do not skip an equal value, so setting the same one again causes a new
// layout. A refused wrapBalance keeps the old factor, which is 0.4 in a new text.
TEXT_KIT_SIZE_SETTER(wrapBalance, m_wrapBalance, float)
TEXT_KIT_SIZE_SETTER(overflowKind, m_overflow, int32_t)

void TextKitBase::set_addExtraPadding(bool value)
{
    if (value == m_addExtraPadding)
        return;
    m_needsRebuild = true;
    // Padding is flagged besides the size, so both the padding and the measured extents are worked
    // out again.
    m_paddingDirty = true;
    m_addExtraPadding = value;
    m_sizeDirty = true;
    MarkGeometryDirty();
    MarkLayoutDirty();
}

// ---- modes and switches ---------------------------------------------------------

// Stores; P, S; V, L; I.
#define TEXT_KIT_PARSE_SETTER(name, field)                                                                   \
    void TextKitBase::set_##name(bool value)                                                                 \
    {                                                                                                        \
        field = value;                                                                                       \
        m_needsRebuild = true;                                                                               \
        m_sizeDirty = true;                                                                                  \
        MarkGeometryDirty();                                                                                 \
        MarkLayoutDirty();                                                                                   \
        m_inputDirty = true;                                                                                 \
    }

// The input must be converted again here: StringToCodeBuffer resolves escapes while it fills
// m_codeBuffer, so a new layout alone would still show the old codes. Text given through
// SetTextImmediate was converted with the switch as it stood then, and is not converted again.
TEXT_KIT_PARSE_SETTER(parseTags, m_parseTags)
TEXT_KIT_PARSE_SETTER(parseEscapes, m_parseEscapes)

void TextKitBase::set_drawOnTop(bool value)
{
    if (value == m_drawOnTop)
        return;
    // Stored before ApplyDepthMode, which takes no argument and therefore has to find the new mode
    // in the field.
    m_drawOnTop = value;
    ApplyDepthMode();
    m_needsRebuild = true;
    MarkGeometryDirty();
}

void TextKitBase::set_cullWhenHidden(bool value)
{
    // As with the depth mode, the field is set before the method that applies it. An equal value
    // is not skipped, so the mode is applied at each call.
    m_cullWhenHidden = value;
    ApplyCullMode();
    m_needsRebuild = true;
}

void TextKitBase::set_skipCulling(bool value)
{
    if (value == m_skipCulling)
        return;
    // Raises the rebuild flag only; neither geometry nor layout is marked.
    m_needsRebuild = true;
    m_skipCulling = value;
}

void TextKitBase::set_outputMode(int32_t value)
{
    // The mode is a run-time field, so it is not saved with a scene and has to be set again after
    // loading.
    m_outputMode = value;
    m_needsRebuild = true;
}

void TextKitBase::set_visibleLineLimit(int32_t value)
{
    if (value == m_visibleLineLimit)
        return;
    m_needsRebuild = true;
    // The line limit also asks for a new conversion of the input, which is why it is not made with
    // the macro used for the character and word limits.
    m_inputDirty = true;
    m_visibleLineLimit = value;
    MarkGeometryDirty();
}

// ---- layout results and cached parts --------------------------------------------

void TextKitBase::set_needsRebuild(bool value)
{
    // Both marks are made for false as well as for true, so clearing the flag through this setter
    // still marks geometry and layout dirty.
    m_needsRebuild = value;
    MarkGeometryDirty();
    MarkLayoutDirty();
}

// The returned pointer is borrowed; m_cachedTransform holds the reference. The lookup names
// MaskableGraphic explicitly, as a plain get_transform() would call this method again without end.
OrvexEngine::Transform* TextKitBase::get_transform()
{
    // Looked up again once the cached one is gone (a rect transform added
    // later replaces the plain transform).
    if (!OrvexEngine::Object::op_Implicit(m_cachedTransform.Get()))
        m_cachedTransform = Ref<OrvexEngine::Transform>(MaskableGraphic::get_transform());
    return m_cachedTransform.Get();
}

Ref<OrvexEngine::RectTransform> TextKitBase::get_rectTransform()
{
    // Cached like the transform. As long as the lookup finds no rect transform, the cache stays
    // empty and the search is repeated at each call.
    if (!OrvexEngine::Object::op_Implicit(m_cachedRectTransform.Get()))
        m_cachedRectTransform = Ref<OrvexEngine::RectTransform>(GetComponent<OrvexEngine::RectTransform>());
    return m_cachedRectTransform;
}

// ---- description ----------------------------------------------------------------

void ZemblaDescribe(zembla::ClassBuilder<TextKitLayoutState>& c)
{
    using S = TextKitLayoutState;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    c.Name("", "TextKitLayoutState").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The list follows the order in which SaveLayoutState fills the snapshot. A new snapshot field
    // needs an entry here besides its lines in the save and the restore.
    ZEMBLA_FIELD(c, S, previousBreakIndex, kPublic);
    ZEMBLA_FIELD(c, S, characterCount, kPublic);
    ZEMBLA_FIELD(c, S, laidVisibleCount, kPublic);
    ZEMBLA_FIELD(c, S, laidSpriteCount, kPublic);
    ZEMBLA_FIELD(c, S, linkCount, kPublic);
    ZEMBLA_FIELD(c, S, lineFirstIndex, kPublic);
    ZEMBLA_FIELD(c, S, lineFirstVisibleIndex, kPublic);
    ZEMBLA_FIELD(c, S, lineLastVisibleIndex, kPublic);
    ZEMBLA_FIELD(c, S, lineNumber, kPublic);
    ZEMBLA_FIELD(c, S, topExtent, kPublic);
    ZEMBLA_FIELD(c, S, bottomExtent, kPublic);
    ZEMBLA_FIELD(c, S, lineTopExtent, kPublic);
    ZEMBLA_FIELD(c, S, lineBottomExtent, kPublic);
    ZEMBLA_FIELD(c, S, lineStartTop, kPublic);
    ZEMBLA_FIELD(c, S, xAdvance, kPublic);
    ZEMBLA_FIELD(c, S, preferredWidth, kPublic);
    ZEMBLA_FIELD(c, S, preferredHeight, kPublic);
    ZEMBLA_FIELD(c, S, style, kPublic);
    ZEMBLA_FIELD(c, S, sizeScale, kPublic);
    ZEMBLA_FIELD(c, S, activeTextSize, kPublic);
    ZEMBLA_FIELD(c, S, baselineShift, kPublic);
    ZEMBLA_FIELD(c, S, lineDrop, kPublic);
    ZEMBLA_FIELD(c, S, lineRecord, kPublic);
    ZEMBLA_FIELD(c, S, tagColor, kPublic);
    ZEMBLA_FIELD(c, S, colorHistory, kPublic);
    ZEMBLA_FIELD(c, S, textSizeStack, kPublic);
    ZEMBLA_FIELD(c, S, styleHistory, kPublic);
    ZEMBLA_FIELD(c, S, laidExtents, kPublic);
    ZEMBLA_FIELD(c, S, inNoParse, kPublic);
}
ZEMBLA_REGISTER(TextKitLayoutState);

// Both macros rely on names of the function around them: the builder c, the alias T, and the
// constants kStored or kRunTime. The stored form adds SerializeField, since these fields have
// family access and are not public.
#define TEXT_KIT_STORED(field) ZEMBLA_FIELD(c, T, field, kStored).Attribute<OrvexEngine::SerializeField>()
#define TEXT_KIT_RUNTIME(field) ZEMBLA_FIELD(c, T, field, kRunTime)

// The fields from the rebuild flag on: the layout's caches, the input's
// last values and the working state of a layout pass, in their order.
void DescribeTextKitLayoutFields(zembla::ClassBuilder<TextKitBase>& c)
{
    using T = TextKitBase;
    constexpr uint32_t kStored = zembla::kFieldAttrFamily;
    constexpr uint32_t kRunTime = zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized;
    // Stored, while m_sizeDirty, m_inputDirty and the other change flags below are not: a text
    // saved with a rebuild pending is loaded with it still pending.
    TEXT_KIT_STORED(m_needsRebuild);
    TEXT_KIT_RUNTIME(m_cachedTransform);
    TEXT_KIT_RUNTIME(m_cachedRectTransform);
    TEXT_KIT_RUNTIME(m_glyphMesh);
    TEXT_KIT_RUNTIME(m_layoutFlexHeight);
    TEXT_KIT_RUNTIME(m_layoutFlexWidth);
    TEXT_KIT_RUNTIME(m_layoutMinHeight);
    TEXT_KIT_RUNTIME(m_layoutMinWidth);
    TEXT_KIT_RUNTIME(m_cachedPreferredWidth);
    TEXT_KIT_RUNTIME(m_cachedPreferredHeight);
    TEXT_KIT_RUNTIME(m_layoutRank);
    TEXT_KIT_RUNTIME(m_sizeDirty);
    TEXT_KIT_RUNTIME(m_layoutDirty);
    TEXT_KIT_RUNTIME(m_awoken);
    TEXT_KIT_RUNTIME(m_eventsHooked);
    TEXT_KIT_RUNTIME(m_inputDirty);
    TEXT_KIT_STORED(m_inputKind);
    TEXT_KIT_RUNTIME(m_lastFormat);
    TEXT_KIT_RUNTIME(m_lastValue0);
    TEXT_KIT_RUNTIME(m_lastValue1);
    TEXT_KIT_RUNTIME(m_lastValue2);
    TEXT_KIT_RUNTIME(m_sizeScale);
    TEXT_KIT_RUNTIME(m_tagChars);
    TEXT_KIT_RUNTIME(m_tagAttributes);
    TEXT_KIT_RUNTIME(m_lineIndentFromTag);
    TEXT_KIT_RUNTIME(m_indentFromTag);
    TEXT_KIT_RUNTIME(m_indentHistory);
    TEXT_KIT_RUNTIME(m_inNoParse);
    TEXT_KIT_RUNTIME(m_linkInProgress);
    TEXT_KIT_RUNTIME(m_scanningText);
    TEXT_KIT_RUNTIME(m_codeBuffer);
    TEXT_KIT_RUNTIME(m_measureRecords);
    TEXT_KIT_RUNTIME(m_formattedChars);
    TEXT_KIT_RUNTIME(m_formattedLength);
    TEXT_KIT_RUNTIME(m_elementList);
    TEXT_KIT_RUNTIME(m_settings);
    // Stored, so a saved text keeps its own switches once it has taken the
    // settings' defaults.
    TEXT_KIT_STORED(m_firstAllocation);
    TEXT_KIT_STORED(m_quietMissingGlyphs);
    TEXT_KIT_RUNTIME(m_laidCharacterCount);
    TEXT_KIT_RUNTIME(m_laidVisibleCount);
    TEXT_KIT_RUNTIME(m_laidSpriteCount);
    TEXT_KIT_RUNTIME(m_lineFirstIndex);
    TEXT_KIT_RUNTIME(m_lineFirstVisibleIndex);
    TEXT_KIT_RUNTIME(m_lineLastIndex);
    TEXT_KIT_RUNTIME(m_lineLastVisibleIndex);
    TEXT_KIT_RUNTIME(m_currentLine);
    TEXT_KIT_RUNTIME(m_currentPage);
    TEXT_KIT_RUNTIME(m_topExtent);
    TEXT_KIT_RUNTIME(m_bottomExtent);
    TEXT_KIT_RUNTIME(m_lineTopExtent);
    TEXT_KIT_RUNTIME(m_lineBottomExtent);
    TEXT_KIT_RUNTIME(m_lineStartTop);
    TEXT_KIT_RUNTIME(m_lineGapAdjust);
    TEXT_KIT_RUNTIME(m_lineDrop);
    TEXT_KIT_RUNTIME(m_laidExtents);
    TEXT_KIT_RUNTIME(m_tagColor);
    TEXT_KIT_RUNTIME(m_colorHistory);
    TEXT_KIT_RUNTIME(m_layoutMeasured);
    TEXT_KIT_RUNTIME(m_styleHistory);
    TEXT_KIT_RUNTIME(m_materialPadding);
    TEXT_KIT_RUNTIME(m_baselineShift);
    TEXT_KIT_RUNTIME(m_penX);
    TEXT_KIT_RUNTIME(m_elementKind);
    TEXT_KIT_RUNTIME(m_currentGlyph);
    TEXT_KIT_RUNTIME(m_spriteSet);
    TEXT_KIT_RUNTIME(m_inlineSpriteCount);
    TEXT_KIT_RUNTIME(m_inlineSpriteIndex);
    TEXT_KIT_RUNTIME(m_inlineSprites);
    TEXT_KIT_RUNTIME(m_roundingAddends);
    TEXT_KIT_RUNTIME(m_largeExtent);
    TEXT_KIT_RUNTIME(m_underlineGlyph);
    // The two snapshots use the type described above. They have meaning only within a layout pass,
    // so they are not saved.
    TEXT_KIT_RUNTIME(m_wrapPointState);
    TEXT_KIT_RUNTIME(m_lineStartState);
    TEXT_KIT_RUNTIME(m_buildPassCount);
    TEXT_KIT_RUNTIME(m_charWrapRetryCount);
    TEXT_KIT_RUNTIME(m_isMaskingActive);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitBase>& c)
{
    using T = TextKitBase;
    // The class is declared abstract, so objects are made of derived classes, which reach the
    // constructor registered below with family access.
    c.Name("", "TextKitBase").Image("AppScripts").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    // What a scene stores of a text: its input and every setting; the caches,
    // change flags and working state of a layout pass are run-time only.
    constexpr uint32_t kStored = zembla::kFieldAttrFamily;
    // Declared again here because the field macros look these constants up by name in each
    // function that uses them.
    constexpr uint32_t kRunTime = zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized;
    TEXT_KIT_STORED(m_sourceText);
    TEXT_KIT_STORED(m_typeface);
    TEXT_KIT_RUNTIME(m_activeTypeface);
    TEXT_KIT_RUNTIME(m_materialHasWeight);
    TEXT_KIT_RUNTIME(m_typefaceCache);
    TEXT_KIT_RUNTIME(m_materialCache);
    TEXT_KIT_STORED(m_commonMaterial);
    TEXT_KIT_RUNTIME(m_activeMaterial);
    TEXT_KIT_RUNTIME(m_instanceMaterial);
    TEXT_KIT_RUNTIME(m_unmaskedMaterial);
    TEXT_KIT_RUNTIME(m_previousUnmaskedMaterial);
    TEXT_KIT_RUNTIME(m_materialChanged);
    TEXT_KIT_RUNTIME(m_stencilMaterial);
    TEXT_KIT_STORED(m_textColor);
    TEXT_KIT_STORED(m_textColorBytes);
    TEXT_KIT_STORED(m_tintInlineSprites);
    TEXT_KIT_RUNTIME(m_tintThisSprite);
    TEXT_KIT_RUNTIME(m_inlineSpriteColor);
    TEXT_KIT_STORED(m_useCornerColors);
    TEXT_KIT_STORED(m_cornerColors);
    TEXT_KIT_STORED(m_ignoreColorTags);
    TEXT_KIT_STORED(m_materialFaceColor);
    TEXT_KIT_STORED(m_materialOutlineColor);
    TEXT_KIT_STORED(m_materialOutlineWidth);
    TEXT_KIT_STORED(m_textSize);
    TEXT_KIT_RUNTIME(m_activeTextSize);
    // Saved next to m_textSize, so the size chosen by hand survives loading even if auto fit has
    // set a different current size.
    TEXT_KIT_STORED(m_manualTextSize);
    TEXT_KIT_RUNTIME(m_textSizeStack);
    TEXT_KIT_STORED(m_autoFit);
    TEXT_KIT_RUNTIME(m_fitUpperBound);
    TEXT_KIT_RUNTIME(m_fitLowerBound);
    TEXT_KIT_STORED(m_fitMinSize);
    TEXT_KIT_STORED(m_fitMaxSize);
    TEXT_KIT_STORED(m_styleFlags);
    TEXT_KIT_RUNTIME(m_activeStyleFlags);
    TEXT_KIT_RUNTIME(m_boldFromTag);
    // Data saved under the name m_lineJustification is still read into this field. Without the
    // attribute such a scene would load with the default alignment.
    TEXT_KIT_STORED(m_alignment).Attribute<OrvexEngine::FormerlySerializedAsAttribute>("m_lineJustification");
    TEXT_KIT_RUNTIME(m_lineAlignment);
    TEXT_KIT_RUNTIME(m_areaCorners);
    TEXT_KIT_STORED(m_letterSpacing);
    TEXT_KIT_RUNTIME(m_tagLetterSpacing);
    TEXT_KIT_RUNTIME(m_tagFixedAdvance);
    TEXT_KIT_STORED(m_lineGap);
    TEXT_KIT_RUNTIME(m_fitLineGapAdjust);
    TEXT_KIT_RUNTIME(m_tagLineHeight);
    TEXT_KIT_STORED(m_fitLineGapLimit);
    TEXT_KIT_STORED(m_paragraphGap);
    TEXT_KIT_STORED(m_maxWidthAdjust);
    TEXT_KIT_RUNTIME(m_fitWidthAdjust);
    TEXT_KIT_STORED(m_wrapWords);
    TEXT_KIT_RUNTIME(m_wrapAnywhere);
    TEXT_KIT_RUNTIME(m_inNoBreak);
    TEXT_KIT_STORED(m_wrapBalance);
    TEXT_KIT_STORED(m_overflow);
    TEXT_KIT_RUNTIME(m_truncated);
    TEXT_KIT_STORED(m_useKerning);
    TEXT_KIT_STORED(m_addExtraPadding);
    TEXT_KIT_RUNTIME(m_paddingDirty);
    TEXT_KIT_STORED(m_parseTags);
    TEXT_KIT_STORED(m_parseEscapes);
    TEXT_KIT_STORED(m_drawOnTop);
    TEXT_KIT_STORED(m_orthographicScale);
    TEXT_KIT_STORED(m_cullWhenHidden);
    TEXT_KIT_STORED(m_skipCulling);
    TEXT_KIT_STORED(m_uMapping);
    TEXT_KIT_STORED(m_vMapping);
    TEXT_KIT_RUNTIME(m_outputMode);
    TEXT_KIT_STORED(m_visibleCharacterLimit);
    TEXT_KIT_STORED(m_visibleWordLimit);
    TEXT_KIT_STORED(m_visibleLineLimit);
    TEXT_KIT_STORED(m_shownPage);
    TEXT_KIT_RUNTIME(m_pageBreakPending);
    TEXT_KIT_STORED(m_areaMargins);
    TEXT_KIT_RUNTIME(m_tagMarginLeft);
    TEXT_KIT_RUNTIME(m_tagMarginRight);
    TEXT_KIT_RUNTIME(m_areaWidth);
    TEXT_KIT_RUNTIME(m_areaHeight);
    TEXT_KIT_RUNTIME(m_tagWidthLimit);
    TEXT_KIT_RUNTIME(m_layoutInfo);
    // Continues the field list at this point with the rebuild flag and what follows it. The call
    // stands before the macros are undefined and before the static field and the methods are
    // added.
    DescribeTextKitLayoutFields(c);
#undef TEXT_KIT_STORED
#undef TEXT_KIT_RUNTIME
    // Registered by address, so the runtime and the C++ code work on the same colour.
    c.StaticField("s_defaultSpriteColor", &T::s_defaultSpriteColor, zembla::kFieldAttrPublic);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrFamily);
    // The special-name flag marks these methods as property accessors. Of the setters, only those
    // for text, colour and alignment are registered here, so the others cannot be found by name
    // through this description.
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&T::get_text>("get_text", kAccessor);
    c.Method<&T::set_text>("set_text", kAccessor);
    c.Method<&T::get_color>("get_color", kAccessor);
    c.Method<&T::set_color>("set_color", kAccessor);
    c.Method<&T::get_alignment>("get_alignment", kAccessor);
    c.Method<&T::set_alignment>("set_alignment", kAccessor);
    c.Method<&T::get_layoutInfo>("get_layoutInfo", kAccessor);
    c.Method<&T::get_preferredWidth>("get_preferredWidth", kAccessor);
    c.Method<&T::get_preferredHeight>("get_preferredHeight", kAccessor);
    constexpr uint32_t kMethod = zembla::kMethodAttrPublic;
    using Size = T::Vector2;
    // GetPreferredSize has four overloads under one name, so its address alone is ambiguous. Each
    // cast picks one by its parameters: none, two floats, a string, or a string with two floats.
    c.Method<static_cast<Size (T::*)()>(&T::GetPreferredSize)>("GetPreferredSize", kMethod);
    c.Method<static_cast<Size (T::*)(float, float)>(&T::GetPreferredSize)>("GetPreferredSize", kMethod);
    c.Method<static_cast<Size (T::*)(Ref<zembla::String>)>(&T::GetPreferredSize)>("GetPreferredSize",
                                                                                  kMethod);
    c.Method<static_cast<Size (T::*)(Ref<zembla::String>, float, float)>(&T::GetPreferredSize)>(
        "GetPreferredSize", kMethod);
    // Flagged virtual, so a derived class can supply its own measuring and calls through the
    // runtime reach that version.
    c.Method<&T::MeasureLayout>("MeasureLayout", kMethod | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(TextKitBase);
} // namespace text_kit
