/*
 * Brings its own main, which returns CoreValue when given an argument, otherwise 0.
 */
#include "Core/Core.h"

int main(int argc, char** argv)
{
    return argc > 1 && argv != nullptr ? CoreValue() : 0;
}
