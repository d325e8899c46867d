#pragma once

// The base of every drawable element of the canvas UI. So far it is what the
// graphic registry lists; colour, material, the dirty flags, the rebuild and
// the hit test come with the graphic work.

#include "managed/UI/UIBehaviour.h"

namespace OrvexEngine
{
class Graphic : public UIBehaviour
{
    ZEMBLA_CLASS(Graphic, UIBehaviour)
};
} // namespace OrvexEngine
