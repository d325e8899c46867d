#pragma once

enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// The colour space comes from the player settings, which belong to the player
// subsystem above this layer. That subsystem installs this query once its
// settings manager exists: it returns false while there are no player
// settings yet, else writes the validated colour space (0 gamma, 1 linear;
// 1 only when the graphics capabilities allow linear rendering).
typedef bool (*PlayerColorSpaceQuery)(int* outValidatedColorSpace);
void SetPlayerColorSpaceQuery(PlayerColorSpaceQuery query);

// -1 while there are no player settings (nothing is cached then); otherwise
// the validated colour space, which is cached. Callers test 1 for linear.
int GetActiveColorSpace();
// The value cached by the last successful GetActiveColorSpace, -1 before that.
int GetCachedActiveColorSpace();
