#pragma once

// The player's start-up step that reads the project-wide settings managers:
// the data folder must hold "globalgamemanagers" (the current folder is the
// data folder by then). Failures print a console line and give false.
bool PreloadGlobalGameManagersFromDataFolder(const char* dataFolder);
