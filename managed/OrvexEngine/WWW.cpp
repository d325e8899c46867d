#include "managed/OrvexEngine/WWW.h"

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/WebForm.h"

namespace OrvexEngine
{
void WWW::InitWWW(zembla::Ref<zembla::String> url, zembla::Ref<zembla::Array<uint8_t>> postData,
                  zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> headers)
{
    static constinit zembla::BindingSlot<WWW_InitWWW::Function> s_Binding{
        "OrvexEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])"};
    s_Binding(this, url.Get(), postData.Get(), headers.Get());
}

void WWW::DestroyWWW(bool cancel)
{
    static constinit zembla::BindingSlot<WWW_DestroyWWW::Function> s_Binding{"OrvexEngine.WWW::DestroyWWW(System.Boolean)"};
    s_Binding(this, cancel);
}

bool WWW::get_isDone()
{
    static constinit zembla::BindingSlot<WWW_get_isDone::Function> s_Binding{"OrvexEngine.WWW::get_isDone()"};
    return s_Binding(this);
}

float WWW::get_progress()
{
    static constinit zembla::BindingSlot<WWW_get_progress::Function> s_Binding{"OrvexEngine.WWW::get_progress()"};
    return s_Binding(this);
}

zembla::Ref<zembla::String> WWW::get_error()
{
    static constinit zembla::BindingSlot<WWW_get_error::Function> s_Binding{"OrvexEngine.WWW::get_error()"};
    return zembla::Ref<zembla::String>(s_Binding(this));
}

zembla::Ref<zembla::String> WWW::get_responseHeadersString()
{
    static constinit zembla::BindingSlot<WWW_get_responseHeadersString::Function> s_Binding{
        "OrvexEngine.WWW::get_responseHeadersString()"};
    return zembla::Ref<zembla::String>(s_Binding(this));
}

zembla::Ref<zembla::Array<uint8_t>> WWW::get_bytes()
{
    static constinit zembla::BindingSlot<WWW_get_bytes::Function> s_Binding{"OrvexEngine.WWW::get_bytes()"};
    return zembla::Ref<zembla::Array<uint8_t>>(s_Binding(this));
}

zembla::Ref<zembla::String> WWW::EscapeUrl(zembla::Ref<zembla::String> text)
{
    return EscapeUrl(text, zembla::Encoding::get_UTF8());
}

zembla::Ref<zembla::String> WWW::EscapeUrl(zembla::Ref<zembla::String> text, zembla::Ref<zembla::Encoding> encoding)
{
    if (text.IsNull())
        return nullptr;
    if (text->Length() == 0)
        return zembla::String::Empty();
    if (encoding.IsNull())
        return nullptr;
    return WebTranscoder::UrlEncode(text, encoding);
}

void ZemblaDescribe(zembla::ClassBuilder<WWW>& c)
{
    c.Name("OrvexEngine", "WWW").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, WWW, m_Ptr, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(WWW);
} // namespace OrvexEngine
