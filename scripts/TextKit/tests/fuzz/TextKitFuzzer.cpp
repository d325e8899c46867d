// Fuzz target over what the text kit reads from Data: a canvas text's stored
// text laid out with its rich-text tags, in the grid font or in a font asset
// whose stored fields are read from the input.
//
// Input: one byte of layout switches (bit 0 word wrapping, bit 1 automatic
// sizing, bit 2 escapes parsed, bits 3 to 5 the overflow mode), then the text
// as UTF-8 up to the first zero byte; the bytes after that zero, when there
// is one, are the stored fields of the font asset the text is drawn with.
// The text is built as a canvas builds it before rendering. A managed
// exception is logged by the script boundary in the player and is not a
// finding here; a crash, a hang or an allocation the input cannot hold is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/Scripting/StoredScriptFields.h"
#include "Testing/fuzz/GuardedStep.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKitUI.h"

namespace
{
using text_kit::TextKitFontAsset;
using text_kit::TextKitUI;
using zembla::Ref;

struct Scene
{
    std::unique_ptr<script_world::ScriptWorld> world;
    OrvexEngine::GameObject* canvas = nullptr;
    Ref<TextKitFontAsset> gridFont;
};
Scene* gScene = nullptr;

// Zero tells the log sink the message is handled and must not be printed.
int DiscardConsole(int, const char*, va_list)
{
    return 0;
}

Ref<TextKitFontAsset> NewFontAsset()
{
    Ref<OrvexEngine::ScriptableObject> created = OrvexEngine::ScriptableObject::CreateInstanceFromType(
        Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<TextKitFontAsset>())));
    return Ref<TextKitFontAsset>::FromObject(created.AsObject());
}

// A font asset as loading makes it: its stored fields read, then enabled.
Ref<TextKitFontAsset> ReadFontAsset(const uint8_t* data, size_t size)
{
    Ref<TextKitFontAsset> font = NewFontAsset();
    if (font == nullptr)
        std::abort();
    stored_fields::ReadStoredFields(data, size, font.Get(), zembla::ClassOf<TextKitFontAsset>());
    GuardedStep([&] { font->OnEnable(); });
    return font;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    if (!StartEngineScriptingRuntime("text-kit-fuzzer", true))
        std::abort();
    SetConsoleCallback(DiscardConsole);
    gScene = new Scene;
    gScene->world = std::make_unique<script_world::ScriptWorld>();
    gScene->canvas = gScene->world->NewObject("Canvas");
    gScene->canvas->AddComponent<OrvexEngine::RectTransform>()->set_sizeDelta(
        OrvexEngine::Vector2{200.0f, 100.0f});
    gScene->canvas->AddComponent<OrvexEngine::Canvas>();
    std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
    codes.insert(codes.end(), {' ', '!', '-', '.', 0x3001, 0x300C});
    gScene->gridFont = text_kit::testing::MakeGridFont(
        text_kit::testing::GridFontOptions(codes).Kerning({{'A', 'V', -1.5f}, {'T', 'o', -0.5f}}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t switches = data[0];
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    const void* zero = std::memchr(rest, 0, restSize);
    const size_t textSize =
        zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - rest) : restSize;

    Ref<TextKitFontAsset> font = gScene->gridFont;
    if (zero != nullptr)
        font = ReadFontAsset(rest + textSize + 1, restSize - textSize - 1);

    OrvexEngine::GameObject* object = gScene->world->NewObject("Label", gScene->canvas);
    object->AddComponent<OrvexEngine::RectTransform>()->set_sizeDelta(OrvexEngine::Vector2{200.0f, 100.0f});
    TextKitUI* label = gScene->world->AddScript<TextKitUI>(object);
    label->m_typeface = font;
    label->set_textSize(10.0f);
    label->set_wrapWords((switches & 1) != 0);
    label->set_autoFit((switches & 2) != 0);
    label->set_parseEscapes((switches & 4) != 0);
    label->set_overflowKind((switches >> 3) & 7);
    label->set_text(zembla::String::FromUtf8(std::string(reinterpret_cast<const char*>(rest), textSize)));
    GuardedStep([] { OrvexEngine::Canvas::SendWillRenderCanvases(); });

    OrvexEngine::Object::DestroyImmediate(object);
    if (font != gScene->gridFont)
        text_kit::testing::DestroyGridFont(font);
    // A frame ends, and with it what was destroyed at the end of the frame.
    gScene->world->Step();
    return 0;
}
