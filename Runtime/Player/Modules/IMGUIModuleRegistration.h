#pragma once

// Puts the immediate-mode GUI module into the optional-module start-up: at
// start it publishes the module, lets the GUI manager run script components
// and fills the player loop's GUI input and repaint hooks; at shut-down it
// empties the hooks and frees the module.
void RegisterIMGUIModule();
void InitializeIMGUIModuleForPlayer();
void CleanupIMGUIModuleForPlayer();
