// Native side of the scripts' TextGenerator and Font: the generator owned
// through the managed object's native-handle field, its populate and results,
// and the font's material, size, dynamic flag and character test.

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/Layout/TextGenerator.h"
#include "Runtime/Bindings/ModuleClassCache.h"
#include "Runtime/Text/Bindings/TextScriptingClasses.h"
#include "managed/OrvexEngine/TextGenerator.h"

namespace
{
// Fills the struct for GetTextScriptingClasses. Each lookup names the managed type by assembly,
// namespace and class, so a rename on the managed side has to be repeated here.
void LookUpTextScriptingClasses(TextScriptingClasses& classes)
{
    constexpr const char* kAssembly = "OrvexEngine.dll";
    classes.characterInfo = LookupScriptingClass(kAssembly, "OrvexEngine", "CharacterInfo");
    // The one method in the set, and the one entry fetched through the Require variant; the
    // classes around it may stay null, and CopyResults copes with that.
    classes.textureRebuilt =
        RequireScriptingMethod(kAssembly, "OrvexEngine", "Font", "InvokeTextureRebuilt_Internal");
    classes.textGenerator = LookupScriptingClass(kAssembly, "OrvexEngine", "TextGenerator");
    classes.uiCharInfo = LookupScriptingClass(kAssembly, "OrvexEngine", "UICharInfo");
    classes.uiLineInfo = LookupScriptingClass(kAssembly, "OrvexEngine", "UILineInfo");
    classes.uiVertex = LookupScriptingClass(kAssembly, "OrvexEngine", "UIVertex");
}
} // namespace

// Callers fetch the struct anew for each use instead of keeping handles from it, because the cache
// is filled again after the assemblies are unloaded and older handles would then point at classes
// that are gone.
const TextScriptingClasses& GetTextScriptingClasses()
{
    return ModuleClassCache<TextScriptingClasses, &LookUpTextScriptingClasses>::Get();
}

namespace OrvexEngine
{
namespace
{
using NativeFont = TextRendering::Font;

::TextGenerator& Ref(TextGenerator* self)
{
    // `TextGenerator` without the leading colons is the managed object's mirror and
    // `::TextGenerator` is the native generator it owns through m_Ptr. A null m_Ptr is the state
    // before Init and after Dispose_cpp, so using the object then raises a managed null-reference
    // exception. The raise must not return, since the next statement dereferences the pointer.
    if (self == nullptr || self->m_Ptr == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *static_cast<::TextGenerator*>(self->m_Ptr);
}

// The live native font behind a handle, or null.
NativeFont* FontOf(Font* font)
{
    ::Object* object =
        font != nullptr ? ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(font)) : nullptr;
    // The class ID is compared before the downcast, so a handle to another kind of object comes
    // back as null instead of being read as a font.
    return object != nullptr && object->GetClassID() == NativeFont::kClassID
               ? static_cast<NativeFont*>(object)
               : nullptr;
}

NativeFont& Self(Font* font)
{
    // Dereferenced at once, so unlike FontOf there is no null result for the caller to test. The
    // font getters below all go through here.
    return *ScriptingSelfUnwrap<NativeFont>(reinterpret_cast<ScriptingObjectPtr>(font));
}

void TextGenerator_CUSTOM_Init(TextGenerator* self)
{
    // A null object has no field to store into, so this is tested on its own; Ref cannot be used
    // because it also rejects the null m_Ptr that is normal at this point.
    if (self == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    // A second Init keeps the generator that is already there, with its results, and so never
    // leaks one. The memory label must stay the same as in Dispose_cpp.
    if (self->m_Ptr == nullptr)
        self->m_Ptr = ORVEX_NEW(::TextGenerator, kMemDefault)();
}

void TextGenerator_CUSTOM_Dispose_cpp(TextGenerator* self)
{
    // Disposing twice, or disposing an object that was never initialised, does nothing.
    if (self == nullptr || self->m_Ptr == nullptr)
        return;
    auto* generator = static_cast<::TextGenerator*>(self->m_Ptr);
    // The field is cleared before the delete, so the managed object never holds a pointer to a
    // destroyed generator. A later Init can then create a fresh one.
    self->m_Ptr = nullptr;
    ORVEX_DELETE(generator, kMemDefault);
}

uint32_t PackColor(const Color& c)
{
    // Goes through ColorRGBA32 to turn the four floats into bytes.
    const ColorRGBA32 bytes(ColorRGBA(c.r, c.g, c.b, c.a));
    // Red lands in the lowest byte and alpha in the highest: bytes r=0x11, g=0x22, b=0x33, a=0x44
    // give 0x44332211. Each byte is widened to uint32_t before its shift, because a plain byte
    // would be promoted to int and an alpha of 128 or more shifted by 24 would run into the sign
    // bit.
    return static_cast<uint32_t>(bytes.r) | static_cast<uint32_t>(bytes.g) << 8 |
           static_cast<uint32_t>(bytes.b) << 16 | static_cast<uint32_t>(bytes.a) << 24;
}

bool TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(
    TextGenerator* self, zembla::String* text, Font* font, Color* color, int32_t fontSize, float scaleFactor,
    float lineSpacing, int32_t fontStyle, bool richText, bool bestFit, int32_t bestFitMinSize,
    int32_t bestFitMaxSize, int32_t verticalOverflow, int32_t horizontalOverflow, bool updateBounds,
    int32_t anchor, float extentsX, float extentsY, float pivotX, float pivotY, bool keepOutOfBounds,
    bool alignByGeometry)
{
    ::TextGenerator& generator = Ref(self);
    TextGenerationSettings settings;
    // Null for a missing font, a destroyed one or an object of another class; all three take the
    // early return below.
    settings.font = FontOf(font);
    // Without a font the generator still runs, on empty text and otherwise default settings, so
    // the call gives a normal result and raises nothing. The remaining arguments, the text
    // included, are ignored in this case.
    if (settings.font == nullptr)
        return generator.Populate(static_cast<const uint16_t*>(nullptr), 0, settings);
    settings.color = PackColor(*color);
    // Font style, anchor and the two overflow modes arrive as plain integers and are passed on
    // unchecked, so the managed enum values and the numbers the generator expects have to agree.
    settings.fontSize = fontSize;
    settings.scale = scaleFactor;
    settings.lineSpacing = lineSpacing;
    settings.fontStyle = fontStyle;
    settings.richText = richText;
    settings.resizeForBestFit = bestFit;
    settings.resizeMinSize = bestFitMinSize;
    settings.resizeMaxSize = bestFitMaxSize;
    settings.verticalOverflow = verticalOverflow;
    settings.horizontalOverflow = horizontalOverflow;
    settings.updateBounds = updateBounds;
    settings.anchor = anchor;
    settings.extentsWidth = extentsX;
    settings.extentsHeight = extentsY;
    settings.pivotX = pivotX;
    settings.pivotY = pivotY;
    settings.generateOutOfBounds = keepOutOfBounds;
    settings.alignByGeometry = alignByGeometry;
    // The string's own UTF-16 units; null is the empty text.
    if (text == nullptr)
        return generator.Populate(static_cast<const uint16_t*>(nullptr), 0, settings);
    // The length counts UTF-16 units, not characters: a character outside the basic plane is a
    // surrogate pair and counts as two.
    return generator.Populate(reinterpret_cast<const uint16_t*>(text->Chars()),
                              static_cast<size_t>(text->Length()), settings);
}

void TextGenerator_CUSTOM_INTERNAL_get_rectExtents(TextGenerator* self, Rect* rect)
{
    const ::TextGenerator& generator = Ref(self);
    *rect = Rect(0.0f, 0.0f, generator.GetRectWidth(), generator.GetRectHeight());
}

int32_t TextGenerator_Get_Custom_PropVertexCount(TextGenerator* self)
{
    // Read without asking whether the last generation succeeded, unlike the line count below.
    return Ref(self).GetVertexCount();
}

int32_t TextGenerator_Get_Custom_PropLineCount(TextGenerator* self)
{
    const ::TextGenerator& generator = Ref(self);
    // Reports 0 after a failed generation even though GetLinesInternal still delivers the lines of
    // the last successful one, so the two can disagree.
    return generator.Succeeded() ? static_cast<int32_t>(generator.GetLines().size()) : 0;
}

// Copies the generator's array into the managed list: the list's array is
// replaced by one of exactly the needed length when it is too short, else
// kept (elements past the copy untouched); the count becomes the number
// copied and the version moves on. The arrays keep the last successful
// generation, so a failed one still delivers those.
template <class Managed, class Native>
void CopyResults(zembla::Object* list, TextGenerator* self,
                 ScriptingClassPtr TextScriptingClasses::*elementClass,
                 const Native* (*source)(const ::TextGenerator&, size_t&))
{
    // The records are copied as raw bytes below. A field added on one side alone stops the build
    // here, as long as it changes the size; swapped fields of equal size would go unnoticed.
    static_assert(sizeof(Managed) == sizeof(Native), "the managed and native records share one layout");
    if (list == nullptr)
        RaiseArgumentException("The results list cannot be null");
    // The class is picked through a pointer to member, which lets one template serve all three
    // record types while still reading the current cache on each call.
    ScriptingClassPtr klass = GetTextScriptingClasses().*elementClass;
    const ::TextGenerator& generator = Ref(self);
    size_t count = 0;
    // Points into the generator's own storage, which the next Populate may change, so the elements
    // are copied out before this function returns.
    const Native* elements = source(generator, count);
    auto* results = static_cast<zembla::List<Managed>*>(list);
    const int32_t length = static_cast<int32_t>(count);
    // With 6 results, an array of 4 is replaced by one of 6, while an array of 10 is kept and its
    // elements 6 to 9 stay as they were. A list without an array gets one even for 0 results, so
    // _items is set afterwards in every case. If the element class was not found, the array is
    // created through the managed array type instead.
    if (results->_items.IsNull() || results->_items->Length() < length)
        results->_items = klass != nullptr
                              ? zembla::Ref<zembla::Array<Managed>>(static_cast<zembla::Array<Managed>*>(
                                    ScriptingArrayNew(klass, static_cast<int32_t>(sizeof(Managed)), length)))
                              : zembla::Array<Managed>::New(length);
    // Skipped for an empty result, where the source pointer may be null, which memcpy does not
    // allow even for zero bytes.
    if (length > 0)
        std::memcpy(static_cast<void*>(results->_items->Data()), elements, sizeof(Managed) * count);
    results->_size = length;
    // The list's enumerators compare this number, so a loop that is running over the list notices
    // that its contents were replaced.
    ++results->_version;
}

const ::UIVertex* GeneratedVertices(const ::TextGenerator& generator, size_t& count)
{
    // The vertex array can hold more entries than the last generation produced, so the smaller
    // number wins: 400 stored and 240 generated copies 240. Characters and lines are taken whole.
    count =
        std::min(generator.GetVertices().size(), static_cast<size_t>(generator.GetGeneratedVertexCount()));
    return generator.GetVertices().data();
}

const ::UICharInfo* GeneratedCharacters(const ::TextGenerator& generator, size_t& count)
{
    count = generator.GetCharacters().size();
    return generator.GetCharacters().data();
}

const ::UILineInfo* GeneratedLines(const ::TextGenerator& generator, size_t& count)
{
    count = generator.GetLines().size();
    return generator.GetLines().data();
}

void TextGenerator_CUSTOM_GetVerticesInternal(TextGenerator* self, zembla::Object* list)
{
    CopyResults<UIVertex>(list, self, &TextScriptingClasses::uiVertex, &GeneratedVertices);
}

void TextGenerator_CUSTOM_GetCharactersInternal(TextGenerator* self, zembla::Object* list)
{
    CopyResults<UICharInfo>(list, self, &TextScriptingClasses::uiCharInfo, &GeneratedCharacters);
}

void TextGenerator_CUSTOM_GetLinesInternal(TextGenerator* self, zembla::Object* list)
{
    CopyResults<UILineInfo>(list, self, &TextScriptingClasses::uiLineInfo, &GeneratedLines);
}

Material* Font_Get_Custom_PropMaterial(Font* font)
{
    // The font stores its material as an instance ID, which is turned into the managed object
    // here.
    return reinterpret_cast<Material*>(ScriptingObjectForInstanceID(Self(font).GetMaterial(), nullptr, 0));
}

bool Font_Get_Custom_PropDynamic(Font* font)
{
    return Self(font).IsDynamic();
}
int32_t Font_Get_Custom_PropFontSize(Font* font)
{
    return Self(font).GetFontSize();
}
bool Font_CUSTOM_HasCharacter(Font* font, uint16_t c)
{
    // Takes a single UTF-16 unit, so a character that needs a surrogate pair cannot be asked about
    // through this call.
    return Self(font).HasCharacter(c);
}
} // namespace

void RegisterTextGeneratorBindings()
{
    // The signature strings have to match the managed declarations exactly, parameter types
    // included. Instance methods such as this one leave the object out of the list, though the
    // native function receives it first.
    RegisterNativeBinding<TextGenerator_Lifetime>("OrvexEngine.TextGenerator::Init()",
                                                  &TextGenerator_CUSTOM_Init);
    RegisterNativeBinding<TextGenerator_Lifetime>("OrvexEngine.TextGenerator::Dispose_cpp()",
                                                  &TextGenerator_CUSTOM_Dispose_cpp);
    // Here the generator is listed as the first parameter, because the managed method takes it
    // explicitly. The `&` marks the colour as passed by reference, hence the pointer on the native
    // side, and the enum types arrive as int32_t.
    RegisterNativeBinding<TextGenerator_Populate>(
        "OrvexEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(OrvexEngine.TextGenerator,System.String,"
        "OrvexEngine.Font,OrvexEngine.Color&,System.Int32,System.Single,System.Single,OrvexEngine.FontStyle,"
        "System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
        "OrvexEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,"
        "System.Boolean)",
        &TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp);
    RegisterNativeBinding<TextGenerator_RectOut>(
        "OrvexEngine.TextGenerator::INTERNAL_get_rectExtents(OrvexEngine.Rect&)",
        &TextGenerator_CUSTOM_INTERNAL_get_rectExtents);
    RegisterNativeBinding<TextGenerator_IntGetter>("OrvexEngine.TextGenerator::get_vertexCount()",
                                                   &TextGenerator_Get_Custom_PropVertexCount);
    RegisterNativeBinding<TextGenerator_IntGetter>("OrvexEngine.TextGenerator::get_lineCount()",
                                                   &TextGenerator_Get_Custom_PropLineCount);
    RegisterNativeBinding<TextGenerator_GetResults>(
        "OrvexEngine.TextGenerator::GetVerticesInternal(System.Object)",
        &TextGenerator_CUSTOM_GetVerticesInternal);
    RegisterNativeBinding<TextGenerator_GetResults>(
        "OrvexEngine.TextGenerator::GetCharactersInternal(System.Object)",
        &TextGenerator_CUSTOM_GetCharactersInternal);
    RegisterNativeBinding<TextGenerator_GetResults>(
        "OrvexEngine.TextGenerator::GetLinesInternal(System.Object)", &TextGenerator_CUSTOM_GetLinesInternal);
    RegisterNativeBinding<Font_get_material>("OrvexEngine.Font::get_material()",
                                             &Font_Get_Custom_PropMaterial);
    RegisterNativeBinding<Font_BoolGetter>("OrvexEngine.Font::get_dynamic()", &Font_Get_Custom_PropDynamic);
    RegisterNativeBinding<Font_IntGetter>("OrvexEngine.Font::get_fontSize()", &Font_Get_Custom_PropFontSize);
    RegisterNativeBinding<Font_HasCharacter>("OrvexEngine.Font::HasCharacter(System.Char)",
                                             &Font_CUSTOM_HasCharacter);
}

ORVEX_NATIVE_BINDING_UNIT(TextGeneratorBindings);
} // namespace OrvexEngine
