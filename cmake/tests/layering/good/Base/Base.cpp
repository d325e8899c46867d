/*
 * Supplies the constant 1 that Core and the glue units return.
 */
#include "Base/Base.h"

int BaseValue()
{
    return 1;
}
