#pragma once

// Procedural materials live in a library above the textures. They install how
// their textures are rebuilt, which Texture::ReloadAll (with its unload and
// upload flags) and Texture::SetMasterTextureLimit (both true) call after the
// other textures. Set once, when the material class registers.
typedef void (*ProceduralMaterialsReloadFunction)(bool unload, bool reload);
void SetProceduralMaterialsReload(ProceduralMaterialsReloadFunction reload);
