#include "Classes/UI/OrvexRenderingView.h"

#include "Platform/Metal/Metal.h"

namespace
{
int s_LayerClass = 0;
}

OrvexRenderingView::OrvexRenderingView(double width, double height) : ios::UIView(width, height)
{
    if (s_LayerClass == 1)
        m_EAGLLayer = std::make_unique<ios::CAEAGLLayer>(*this);
    else if (s_LayerClass == 2)
        m_MetalLayer = std::make_unique<mtl::CAMetalLayer>();
}

OrvexRenderingView::~OrvexRenderingView() = default;

void OrvexRenderingView::InitializeForAPI(int api)
{
    s_LayerClass = (api == 2 || api == 3) ? 1 : (api == 4 ? 2 : 0);
}

int OrvexRenderingView::layerClass()
{
    return s_LayerClass;
}
