#pragma once

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

// Classes of the generated list whose code lives in the player library, which
// builds on the object model and so cannot be named by the list. The player's
// units install their callbacks here during static initialisation (before the
// list runs); a class nobody installs stays a data row without a factory.
// Returns false for a class ID the list does not keep for the player.
bool InstallPlayerClassCallbacks(int classID, ClassCallback registerClass, ClassCallback init,
                                 ClassCallback postInit, ClassCallback cleanup);
