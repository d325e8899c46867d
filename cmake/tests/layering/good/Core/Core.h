/*
 * Declares CoreValue; Core.cpp gets BaseValue through the Reader.h included here.
 */
#pragma once

#include "Core/Io/Reader.h"
#include "Middle/Middle.h"

int CoreValue();
