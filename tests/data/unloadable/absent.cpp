// SPDX-License-Identifier: GPL-3.0-or-later
// A library the test removes from reach, so that the plugin linked to it cannot load.
int atsAbsentLibraryAnswer()
{
    return 42;
}
