#pragma once

#include <cstddef>

// The classes of the player beyond those the class registration list names
// itself: the settings managers, the scripting manager, the resource manager,
// the load-time method manager and PreloadData. Each registers itself from its own unit (before or while
// the class list runs), so a program has a class only when it links that
// unit. The player and the tool that writes its Data both call this, which
// links every one of them and so makes the two agree on the classes.
// Returns how many classes it names.
size_t LinkPlayerClasses();
