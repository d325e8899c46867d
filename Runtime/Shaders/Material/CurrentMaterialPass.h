#pragma once

struct VertexChannelBindings;

// The material pass a script applied last (Material.SetPass): immediate-mode
// drawing and DrawMeshNow draw with its vertex channels. Main thread only.
void SetCurrentMaterialPass(const VertexChannelBindings* channels);
// Whether a pass has been applied; the channels may still be null for a pass
// without programs.
bool HasCurrentMaterialPass();
const VertexChannelBindings* GetCurrentMaterialPassChannels();
void ClearCurrentMaterialPass();
