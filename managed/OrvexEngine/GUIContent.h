#pragma once

// GUIContent: what an immediate-mode GUI control shows (a text, an image and
// a tooltip), with the shared temporary contents that let controls taking a
// plain string or texture run without allocating. A temporary is overwritten
// by the next Temp call: use it before then and never keep it.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/String.h"

namespace OrvexEngine
{
class Texture;

class GUIContent : public zembla::Object
{
    ZEMBLA_CLASS(GUIContent, zembla::Object)
public:
    // Empty text and tooltip, no image.
    void Ctor();
    void Ctor(zembla::Ref<zembla::String> text);
    void Ctor(GUIContent* other);

    zembla::Ref<zembla::String> get_text() { return m_Text; }
    void set_text(zembla::Ref<zembla::String> value) { m_Text = value; }
    zembla::Ref<Texture> get_image() { return m_Image; }
    void set_image(zembla::Ref<Texture> value) { m_Image = value; }
    zembla::Ref<zembla::String> get_tooltip() { return m_Tooltip; }
    void set_tooltip(zembla::Ref<zembla::String> value) { m_Tooltip = value; }

    // The shared temporary text content holding this text (tooltip empty).
    static zembla::Ref<GUIContent> Temp(zembla::Ref<zembla::String> text);
    // The shared temporary image content holding this image (tooltip empty).
    static zembla::Ref<GUIContent> Temp(zembla::Ref<Texture> image);
    // Drops what the temporaries hold; run at the end of every GUI pass.
    static void ClearTemporaries();
    // The content with an empty text.
    static zembla::Ref<GUIContent> get_none();

    zembla::Ref<zembla::String> m_Text;
    zembla::Ref<Texture> m_Image;
    zembla::Ref<zembla::String> m_Tooltip;

    static zembla::Ref<GUIContent> s_Text;
    static zembla::Ref<GUIContent> s_Image;
    static zembla::Ref<GUIContent> s_TextImage;
    static zembla::Ref<GUIContent> s_None;

private:
    // The class's statics, made on first use.
    static void EnsureStatics();
};
} // namespace OrvexEngine
