/*
 * Seeds the random source from the time of day, draws a number and opens the home page when it
 * lands on one value.
 */
#include "app/homepage.h"

bool MaybeOpenHomePage(RandomSource &random, DesktopOpener &desktop)
{
    random.seedFromTimeOfDay();
    const int n = static_cast<int>(random.next() * 100.0) + 1;
    if (n != 7)
        return false;
    desktop.open(kHomePage);
    return true;
}
