/*
 * Keeps the selected rendering API in one atomic; relaxed order is enough because no other data is
 * published with it.
 */
#include "Platform/iOS/UIKit/RenderingAPI.h"

#include <atomic>

namespace ios
{
namespace
{
std::atomic<int> s_SelectedRenderingAPI{apiOpenGLES3};
}

int OrvexSelectedRenderingAPI()
{
    return s_SelectedRenderingAPI.load(std::memory_order_relaxed);
}

void SetSelectedRenderingAPI(int api)
{
    s_SelectedRenderingAPI.store(api, std::memory_order_relaxed);
}
} // namespace ios
