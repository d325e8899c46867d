#pragma once

// The text and texture answers of immediate-mode style drawing and measuring:
// fonts by instance ID (0 the built-in one), their metrics, and the cached
// text mesh generators laid out with a style's settings.

// Installs them into the style draw hooks; the draws themselves stay as the
// rendering side set them.
void InstallGUIStyleTextHooks();
// Takes them out again (only those this unit installed).
void RemoveGUIStyleTextHooks();
