/*
 * Keeps the program's single set of print hooks, created on first use.
 */
#include "framework/KeloDruckauftraege.h"

TDruckauftraege &Druckauftraege()
{
    static TDruckauftraege Auftraege;
    return Auftraege;
}
