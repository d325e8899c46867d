#include "managed/OrvexEngine/Application.h"

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
bool Application::get_isPlaying()
{
    static constinit zembla::BindingSlot<Application_get_isPlaying::Function> s_Binding{
        "OrvexEngine.Application::get_isPlaying()"};
    return s_Binding();
}

bool Application::get_isEditor()
{
    static constinit zembla::BindingSlot<Application_get_isEditor::Function> s_Binding{
        "OrvexEngine.Application::get_isEditor()"};
    return s_Binding();
}

int32_t Application::get_platform()
{
    static constinit zembla::BindingSlot<Application_get_platform::Function> s_Binding{
        "OrvexEngine.Application::get_platform()"};
    return s_Binding();
}

void Application::CaptureScreenshot(zembla::Ref<zembla::String> fileName, int32_t superSize)
{
    static constinit zembla::BindingSlot<Application_CaptureScreenshot::Function> s_Binding{
        "OrvexEngine.Application::CaptureScreenshot(System.String,System.Int32)"};
    s_Binding(fileName.Get(), superSize);
}

zembla::Ref<zembla::String> Application::get_dataPath()
{
    static constinit zembla::BindingSlot<Application_get_dataPath::Function> s_Binding{
        "OrvexEngine.Application::get_dataPath()"};
    return zembla::Ref<zembla::String>(s_Binding());
}

zembla::Ref<zembla::String> Application::get_persistentDataPath()
{
    static constinit zembla::BindingSlot<Application_get_persistentDataPath::Function> s_Binding{
        "OrvexEngine.Application::get_persistentDataPath()"};
    return zembla::Ref<zembla::String>(s_Binding());
}

void Application::OpenURL(zembla::Ref<zembla::String> url)
{
    static constinit zembla::BindingSlot<Application_OpenURL::Function> s_Binding{
        "OrvexEngine.Application::OpenURL(System.String)"};
    s_Binding(url.Get());
}

void Application::set_targetFrameRate(int32_t frameRate)
{
    static constinit zembla::BindingSlot<Application_set_targetFrameRate::Function> s_Binding{
        "OrvexEngine.Application::set_targetFrameRate(System.Int32)"};
    s_Binding(frameRate);
}

void Application::SetLogCallbackDefined(bool defined)
{
    static constinit zembla::BindingSlot<Application_SetLogCallbackDefined::Function> s_Binding{
        "OrvexEngine.Application::SetLogCallbackDefined(System.Boolean)"};
    s_Binding(defined);
}

int32_t Application::get_internetReachability()
{
    static constinit zembla::BindingSlot<Application_get_internetReachability::Function> s_Binding{
        "OrvexEngine.Application::get_internetReachability()"};
    return s_Binding();
}
} // namespace OrvexEngine
