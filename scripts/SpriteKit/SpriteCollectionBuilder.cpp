// Sprite collections built while the program runs: from a texture and pixel
// regions, or from the line text a texture packer writes beside its atlas.

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/CompositeFormat.h"
#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Random.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"

#include <cmath>
#include <string>

namespace sprite_kit
{
using OrvexEngine::Material;
using OrvexEngine::Rect;
using OrvexEngine::Texture;
using zembla::Array;
using zembla::List;
using zembla::Ref;
using zembla::String;

namespace
{
// The shader of the materials made here: unlit, textured, alpha blended.
constexpr const char* kRuntimeShaderName = "Sprite Kit/Unlit Transparent Textured";
constexpr const char* kRuntimeObjectName = "Runtime Sprite Collection";
constexpr const char* kSingleSpriteName = "Sprite";
constexpr const char* kMissingShaderStart = "No sprite collection built: there is no shader \"";
// Texels the texture coordinates keep clear of a region's edges.
constexpr float kUvInset = 0.001f;

// Makes one sprite as a quad of four corners around the anchor, which becomes the local origin.
// Region is the rectangle in the atlas; frame gives the offset and the whole size of the sprite
// upright, both in texels with y running downward. Multiplying by scale turns texels into units.
// The atlas sizes must not be zero, since the texture coordinates divide by them.
Ref<zorpSpriteEntry> BuildEntry(Ref<String> name, bool rotated, float atlasWidth, float atlasHeight,
                                float scale, const Rect& region, const Rect& frame, Vector2 anchor)
{
    Ref<zorpSpriteEntry> entry = zembla::New<zorpSpriteEntry>();
    entry->regionRotation = rotated ? zorpSpriteRotation::RotatedImported : zorpSpriteRotation::NotRotated;
    entry->authoringFlag = false;
    entry->spriteName = name;
    entry->colliderKind = zorpColliderKind::Unset;

    const float x = region.x;
    const float y = region.y;
    const float w = region.width;
    const float h = region.height;
    const float uMin = (x + kUvInset) / atlasWidth;
    const float uMax = (x + w - kUvInset) / atlasWidth;
    // Regions count y from the top of the atlas while v counts from the bottom, hence the
    // subtraction from one. A region at y 0 and 32 high in an atlas 128 high covers v from about
    // 0.75 to 1.
    const float vMin = 1.0f - (y + h + kUvInset) / atlasHeight;
    const float vMax = 1.0f - (y - kUvInset) / atlasHeight;

    const float ox = (frame.x - anchor.x) * scale;
    // For an upright region this is the top edge of the quad, for a turned one the bottom edge. A
    // turned region's width is the sprite's height, so w is what separates top from bottom. With w
    // 16, frame.y 0 and anchor.y 8 at scale 1, the bottom lies at -8 and the top at 8.
    const float oy = (rotated ? anchor.y - frame.y - w : anchor.y - frame.y) * scale;
    const float regionWidth = w * scale;
    const float regionHeight = h * scale;
    entry->meshPositions = Array<Vector3>::New(4);
    entry->meshUVs = Array<Vector2>::New(4);
    Array<Vector3>& positions = *entry->meshPositions;
    Array<Vector2>& uvs = *entry->meshUVs;
    if (!rotated)
    {
        // Corner order is bottom left, bottom right, top left, top right. The turned branch keeps
        // the same order, so code that reads the corners need not know about rotation.
        positions[0] = Vector3(ox, oy - regionHeight, 0.0f);
        positions[1] = Vector3(ox + regionWidth, oy - regionHeight, 0.0f);
        positions[2] = Vector3(ox, oy, 0.0f);
        positions[3] = Vector3(ox + regionWidth, oy, 0.0f);
        uvs[0] = Vector2(uMin, vMin);
        uvs[1] = Vector2(uMax, vMin);
        uvs[2] = Vector2(uMin, vMax);
        uvs[3] = Vector2(uMax, vMax);
    }
    else
    {
        // Width and height change places here: the region's height runs along x and its width
        // along y.
        positions[0] = Vector3(ox, oy, 0.0f);
        positions[1] = Vector3(ox + regionHeight, oy, 0.0f);
        positions[2] = Vector3(ox, oy + regionWidth, 0.0f);
        positions[3] = Vector3(ox + regionHeight, oy + regionWidth, 0.0f);
        // The sprite lies a quarter turn clockwise in the atlas, so its bottom edge is the
        // region's left side and its top edge the right side. Going up the sprite raises u, and
        // going right lowers v.
        uvs[0] = Vector2(uMin, vMax);
        uvs[1] = Vector2(uMin, vMin);
        uvs[2] = Vector2(uMax, vMax);
        uvs[3] = Vector2(uMax, vMin);
    }
    entry->meshNormals = Array<Vector3>::New(0);
    entry->meshTangents = Array<Vector4>::New(0);

    // The box spans the whole frame, not just the quad, and is stored as centre and size rather
    // than as two corners. A 64 by 32 frame with its anchor at (32, 16) and scale 1 gives low
    // (-32, -16) and high (32, 16), so centre (0, 0) and size (64, 32).
    const Vector3 low(-anchor.x * scale, (anchor.y - frame.height) * scale, 0.0f);
    const Vector3 high((frame.width - anchor.x) * scale, anchor.y * scale, 0.0f);
    const Vector3 center((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, 0.0f);
    const Vector3 size(high.x - low.x, high.y - low.y, 0.0f);
    entry->trimmedBox = Array<Vector3>::New(2);
    (*entry->trimmedBox)[0] = center;
    (*entry->trimmedBox)[1] = size;
    // The same values as the trimmed box, but in an array of their own, so changing one leaves the
    // other alone.
    entry->fullBox = Array<Vector3>::New(2);
    (*entry->fullBox)[0] = center;
    (*entry->fullBox)[1] = size;
    entry->unitsPerTexel = Vector2(scale, scale);
    return entry;
}

// The frame of a region without one: the region's own size at the origin,
// width and height exchanged when it lies turned.
Rect DefaultFrame(const Rect& region, bool rotated)
{
    // A turned region 16 wide and 32 high yields a frame 32 wide and 16 high.
    return rotated ? Rect(0.0f, 0.0f, region.height, region.width)
                   : Rect(0.0f, 0.0f, region.width, region.height);
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\n';
}

// The line's items between single white-space characters, empty ones kept.
Ref<Array<Ref<String>>> SplitOnSpace(std::u16string_view line)
{
    // Each separator adds one item, so the array has its exact size before it is filled. "s  5"
    // with two spaces has three items, the middle one empty, and an empty line has one.
    int32_t count = 1;
    for (char16_t c : line)
        count += IsSpace(c) ? 1 : 0;
    Ref<Array<Ref<String>>> items = Array<Ref<String>>::New(count);
    size_t start = 0;
    int32_t item = 0;
    // The loop goes one step past the last character so that the final item, which no separator
    // follows, is closed too.
    for (size_t i = 0; i <= line.size(); ++i)
    {
        if (i < line.size() && !IsSpace(line[i]))
            continue;
        (*items)[item++] = String::FromUtf16(line.substr(start, i - start));
        start = i + 1;
    }
    return items;
}

// Items 1 to 4 of a "s" or "o" line as a rectangle.
Rect ParseRect(std::u16string_view line)
{
    // Item 0 is the key letter. The line needs at least five items with single separators between
    // them, because a doubled space moves the later numbers up one place. Further items are
    // ignored.
    Ref<Array<Ref<String>>> items = SplitOnSpace(line);
    Array<Ref<String>>& parts = *items;
    const int32_t x = zembla::ParseInt32(parts[1]);
    const int32_t y = zembla::ParseInt32(parts[2]);
    const int32_t w = zembla::ParseInt32(parts[3]);
    const int32_t h = zembla::ParseInt32(parts[4]);
    return Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

// What follows a line's first two characters.
Ref<String> Rest(std::u16string_view line)
{
    // The second character is dropped unseen, and later spaces are kept: "n big hero" gives "big
    // hero". A line of one or two characters gives the empty string.
    return line.size() > 2 ? String::FromUtf16(line.substr(2)) : String::Empty();
}

// The header's atlas size must be given and positive: the texture
// coordinates divide by it. Raises FormatException naming the line (the
// size's own, or the line where the header ended without it).
void CheckAtlasSize(const char* key, int32_t size, int32_t sizeLine, int32_t headerEndLine)
{
    std::string message = "Packer text: line ";
    // Lines are numbered from 1, so 0 means the size was never given. That keeps a missing size
    // apart from one written as 0, which is reported with its own line.
    if (sizeLine == 0)
        message += std::to_string(headerEndLine) + ": the header has no atlas size \"" + key + "\".";
    else if (size <= 0)
        message += std::to_string(sizeLine) + ": the atlas size \"" + key + "\" is " + std::to_string(size) +
                   ", not positive.";
    else
        return;
    zembla::Raise(zembla::New<zembla::FormatException>(String::FromUtf8(message)));
}

template <class E> ArrayRef<E> ToArray(List<E>& list)
{
    // Copies into an array of exactly the list's count, so later changes to the list do not reach
    // the collection.
    ArrayRef<E> array = Array<E>::New(list.get_Count());
    for (int32_t i = 0; i < list.get_Count(); ++i)
        (*array)[i] = list.get_Item(i);
    return array;
}
} // namespace

// Takes the texture's own size as the atlas size, so texture must not be null. No region is
// turned, and each region serves as its own frame.
Ref<zorpSpriteCollectionData> zorpSpriteCollectionData::CreateFromTexture(Ref<Texture> texture,
                                                                          Ref<zorpSpriteSizing> sizing,
                                                                          ArrayRef<Ref<String>> names,
                                                                          ArrayRef<Rect> regions,
                                                                          ArrayRef<Vector2> anchors)
{
    return CreateFromTexture(nullptr, texture, sizing, names, regions, nullptr, anchors, texture->get_width(),
                             texture->get_height(), nullptr);
}

// Wraps the single region and anchor in arrays of length one and takes the same route as a whole
// list.
Ref<zorpSpriteCollectionData> zorpSpriteCollectionData::CreateFromTexture(Ref<Texture> texture,
                                                                          Ref<zorpSpriteSizing> sizing,
                                                                          Rect region, Vector2 anchor)
{
    ArrayRef<Ref<String>> names = Array<Ref<String>>::New(1);
    (*names)[0] = String::FromUtf8(kSingleSpriteName);
    ArrayRef<Rect> regions = Array<Rect>::New(1);
    (*regions)[0] = region;
    ArrayRef<Vector2> anchors = Array<Vector2>::New(1);
    (*anchors)[0] = anchor;
    return CreateFromTexture(texture, sizing, names, regions, anchors);
}

Ref<zorpSpriteCollectionData>
zorpSpriteCollectionData::CreateFromTexture(Ref<Texture> texture, Ref<zorpSpriteSizing> sizing,
                                            ArrayRef<Ref<String>> names, ArrayRef<Rect> regions,
                                            ArrayRef<Rect> frames, ArrayRef<Vector2> anchors,
                                            int32_t atlasWidth, int32_t atlasHeight, ArrayRef<bool> rotated)
{
    return CreateFromTexture(nullptr, texture, sizing, names, regions, frames, anchors, atlasWidth,
                             atlasHeight, rotated);
}

// The other overloads and the packer reader end here. Returns null when the shader cannot be
// found, so callers must check the result. Frames and rotated may be null, meaning default frames
// and no turned region.
Ref<zorpSpriteCollectionData> zorpSpriteCollectionData::CreateFromTexture(
    Ref<OrvexEngine::GameObject> target, Ref<Texture> texture, Ref<zorpSpriteSizing> sizing,
    ArrayRef<Ref<String>> names, ArrayRef<Rect> regions, ArrayRef<Rect> frames, ArrayRef<Vector2> anchors,
    int32_t atlasWidth, int32_t atlasHeight, ArrayRef<bool> rotated)
{
    // Outside data is checked before anything is made, so that a bad list
    // leaves no half-built object behind.
    const int32_t count = regions->Length();
    if (names->Length() < count || anchors->Length() < count ||
        (rotated != nullptr && rotated->Length() < count) || (frames != nullptr && frames->Length() < count))
        zembla::RaiseIndexOutOfRangeException();
    const float scale = sizing->Scale();
    Ref<OrvexEngine::Shader> shader = OrvexEngine::Shader::Find(String::FromUtf8(kRuntimeShaderName));
    if (shader == nullptr)
    {
        OrvexEngine::Debug::LogError(
            String::FromUtf8(std::string(kMissingShaderStart) + kRuntimeShaderName + "\""));
        return nullptr;
    }

    // A given object receives the collection as a further component; without one, a new object is
    // made to carry it.
    if (target == nullptr)
        target = zembla::New<OrvexEngine::GameObject>(String::FromUtf8(kRuntimeObjectName).Get());
    Ref<zorpSpriteCollectionData> data(target->AddComponent<zorpSpriteCollectionData>());
    // This flag makes OnDestroy destroy the material created below. The texture stays with the
    // caller.
    data->builtAtRuntime = true;
    data->dataVersion = kRuntimeDataVersion;
    if (sizing->kind == zorpSizingKind::PixelsPerMeter)
    {
        // The product of these two fields is pixels per unit. At 100 pixels per meter they are 2
        // and 50; with an orthoSize of 5 and a referenceHeight of 640 they are 0.2 and 320, which
        // makes 64. An orthoSize of zero would give no finite value.
        data->inverseOrthoSize = 2.0f;
        data->halfReferenceHeight = sizing->pixelsPerMeter * 0.5f;
    }
    else
    {
        data->inverseOrthoSize = 1.0f / sizing->orthoSize;
        data->halfReferenceHeight = sizing->referenceHeight * 0.5f;
    }
    data->colorsPremultiplied = false;

    Ref<Material> material = zembla::New<Material>(shader.Get());
    material->set_mainTexture(texture);
    data->mainMaterial = material;
    data->materials = Array<Ref<Material>>::New(1);
    (*data->materials)[0] = material;
    data->textures = Array<Ref<Texture>>::New(1);
    (*data->textures)[0] = texture;
    data->buildStamp = OrvexEngine::Random::Range(0, 2147483647);

    data->entries = Array<Ref<zorpSpriteEntry>>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const Rect& region = (*regions)[i];
        const bool turned = rotated != nullptr && (*rotated)[i];
        const Rect frame = frames != nullptr ? (*frames)[i] : DefaultFrame(region, turned);
        Ref<zorpSpriteEntry> entry =
            BuildEntry((*names)[i], turned, static_cast<float>(atlasWidth), static_cast<float>(atlasHeight),
                       scale, region, frame, (*anchors)[i]);
        // With a single material each sprite shares it; Init later copies this reference to
        // liveMaterial.
        entry->atlasMaterial = data->mainMaterial;
        (*data->entries)[i] = entry;
    }
    return data;
}

// Reads the text in one pass. The header runs to the first "~" and must give "w" and "h"; after
// it, each "~" closes one sprite. The lines within a sprite may come in any order, since nothing
// is computed from them until it closes.
Ref<zorpSpriteCollectionData> zorpSpriteCollectionData::CreateFromTexturePacker(Ref<zorpSpriteSizing> sizing,
                                                                                Ref<String> packerText,
                                                                                Ref<Texture> texture)
{
    Ref<List<Ref<String>>> names = zembla::New<List<Ref<String>>>();
    Ref<List<Rect>> regions = zembla::New<List<Rect>>();
    Ref<List<Rect>> frames = zembla::New<List<Rect>>();
    Ref<List<Vector2>> anchors = zembla::New<List<Vector2>>();
    Ref<List<bool>> rotations = zembla::New<List<bool>>();
    int32_t atlasWidth = 0;
    int32_t atlasHeight = 0;

    bool inHeader = true;
    Ref<String> name = String::Empty();
    bool rotated = false;
    bool hasFrame = false;
    Rect region(0.0f, 0.0f, 0.0f, 0.0f);
    Rect frame(0.0f, 0.0f, 0.0f, 0.0f);
    const std::u16string_view text = packerText->View();
    int32_t lineNumber = 0;
    int32_t widthLine = 0;
    int32_t heightLine = 0;
    // Line number and sizes are captured by reference, so the check sees their values at the
    // moment of the call. Width is checked first, so if both sizes are missing only "w" is
    // reported.
    const auto endHeader = [&]
    {
        inHeader = false;
        CheckAtlasSize("w", atlasWidth, widthLine, lineNumber);
        CheckAtlasSize("h", atlasHeight, heightLine, lineNumber);
    };
    size_t start = 0;
    while (start < text.size())
    {
        ++lineNumber;
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos)
            end = text.size();
        const std::u16string_view line = text.substr(start, end - start);
        start = end + 1;
        // A carriage return followed by a line feed counts as one line end; counted as two, it
        // would throw off the line numbers in error messages.
        if (end < text.size() && text[end] == u'\r' && start < text.size() && text[start] == u'\n')
            ++start;
        // Blank lines are skipped only after being counted, for the same reason.
        if (line.empty())
            continue;
        const char16_t key = line[0];
        if (inHeader)
        {
            if (key == u'h')
            {
                atlasHeight = zembla::ParseInt32(Rest(line));
                heightLine = lineNumber;
            }
            else if (key == u'w')
            {
                atlasWidth = zembla::ParseInt32(Rest(line));
                widthLine = lineNumber;
            }
            else if (key == u'~')
                endHeader();
            // Sprite keys before the first "~" have no effect, and neither do unknown header keys.
            // Of repeated sizes the last one wins.
            continue;
        }
        switch (key)
        {
        case u'n':
            name = Rest(line);
            break;
        case u'r':
            // Only the value 1 means turned; other numbers leave the sprite upright.
            rotated = zembla::ParseInt32(Rest(line)) == 1;
            break;
        case u's':
            region = ParseRect(line);
            break;
        case u'o':
            frame = ParseRect(line);
            hasFrame = true;
            break;
        case u'~':
        {
            // The default frame depends on both the region and the rotation, so it can be chosen
            // only now that the whole sprite has been read.
            const Rect used = hasFrame ? frame : DefaultFrame(region, rotated);
            names->Add(name);
            rotations->Add(rotated);
            regions->Add(region);
            frames->Add(used);
            // The anchor is the frame's centre cut to whole texels: a frame 33 by 48 gets (16,
            // 24).
            anchors->Add(Vector2(std::trunc(used.width * 0.5f), std::trunc(used.height * 0.5f)));
            // Clearing the state keeps one sprite's values out of the next. The old frame may
            // stay, as hasFrame guards it. Two "~" lines in a row add a sprite with an empty name,
            // while lines after the last "~" add nothing.
            name = String::Empty();
            rotated = false;
            hasFrame = false;
            region = Rect();
            break;
        }
        default:
            break;
        }
    }
    // Text without any "~" is still checked for its sizes, and if they are valid gives a
    // collection with no sprites.
    if (inHeader)
        endHeader();
    // The five lists grow together at each "~", so their lengths match as the length check
    // requires.
    return CreateFromTexture(nullptr, texture, sizing, ToArray(*names), ToArray(*regions), ToArray(*frames),
                             ToArray(*anchors), atlasWidth, atlasHeight, ToArray(*rotations));
}
} // namespace sprite_kit
