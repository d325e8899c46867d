#pragma once

#include <cstdint>

class CallLayerGLES;
struct VertexChannelBindings;
struct VertexChannelsLayout;
struct VertexStreamSource;

enum
{
    kVertexInputSlotUnused = 3, // bound to nothing; a program that asks for it gets a warning
};

// The GL attribute of shader input slot 0 to 27 (-1 for the unused slot 3)
// and its kind (0 float, 1 normalized, before the integer-format rule).
int VertexAttributeForInputSlotGLES(int slot);
int VertexAttributeKindForInputSlotGLES(int slot);

// Points the program's attributes at the draw's vertex streams. A channel
// whose stream index equals `streamCount` comes from the device's default
// stream, asked for `useDefaultStream` vertices (0: such channels are
// skipped). Attributes 1 and up that the program does not read are disabled.
void SetupVertexAttributes(CallLayerGLES& gl, const VertexChannelBindings& bindings,
                           const VertexChannelsLayout& layout, const VertexStreamSource* streams,
                           int firstVertex, int streamCount, int useDefaultStream);
