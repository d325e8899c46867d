/*
 * Declares BaseGlueValue, which hands BaseValue on to MiddleGlueValue.
 */
#pragma once

int BaseGlueValue();
