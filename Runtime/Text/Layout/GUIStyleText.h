#pragma once

// The font and texture answers of immediate-mode style drawing and
// measuring: fonts by instance ID (0 the built-in one), their metrics, the
// size of a laid-out generator and texture sizes. The layout itself goes
// through the module's ITextRendering.

// Installs them into the style draw hooks; the draws themselves stay as the
// rendering side set them.
void InstallGUIStyleTextHooks();
// Takes them out again (only those this unit installed).
void RemoveGUIStyleTextHooks();
