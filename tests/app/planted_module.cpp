// SPDX-License-Identifier: GPL-3.0-or-later
// A module that no program of ours may load: one that someone else put where a careless
// program would look for its own. Loading it runs its constructor, which leaves a file at
// ATS_PLANTED_MARKER.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void planted()
{
    if (const char *marker = std::getenv("ATS_PLANTED_MARKER")) {
        if (std::FILE *f = std::fopen(marker, "w"))
            std::fclose(f);
    }
}
