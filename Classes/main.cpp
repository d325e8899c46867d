// orvex-player: the player on a Data folder, headless.
#include "Classes/HeadlessPlayer.h"

int main(int argc, char** argv)
{
    return RunHeadlessPlayer(argc, const_cast<const char**>(argv));
}
