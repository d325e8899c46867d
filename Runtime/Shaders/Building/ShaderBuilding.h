#pragma once

// Whether a SubProgram block written for `platform` is left out on a device
// of the renderer kind; a block without a platform string is always kept.
bool SkipSubProgramForRenderer(int rendererKind, const char* platform);
