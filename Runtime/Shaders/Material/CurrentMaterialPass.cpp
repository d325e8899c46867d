/*
 * Records the last applied pass as a flag plus a pointer, since a null pointer alone could not
 * tell a pass without channels from no pass.
 */
#include "Runtime/Shaders/Material/CurrentMaterialPass.h"

namespace
{
bool s_HasPass = false;
const VertexChannelBindings* s_Channels = nullptr;
} // namespace

void SetCurrentMaterialPass(const VertexChannelBindings* channels)
{
    s_HasPass = true;
    s_Channels = channels;
}

bool HasCurrentMaterialPass()
{
    return s_HasPass;
}

const VertexChannelBindings* GetCurrentMaterialPassChannels()
{
    return s_Channels;
}

void ClearCurrentMaterialPass()
{
    s_HasPass = false;
    s_Channels = nullptr;
}
