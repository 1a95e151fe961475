/*
 * Holds the table of neighbour functions, which starts with every pointer NULL, and sorts the
 * running Windows into a few kinds.
 */
#include "NeighbourServices.h"

NEIGHBOUR_SERVICES g_NeighbourServices = {};
int g_nOsVersion = 0;

// Returns the kind without storing it in g_nOsVersion.
int Gf_GetOsVersion()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!::GetVersionExA(&info))
        return 0;
#pragma GCC diagnostic pop
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT)
    {
        if (info.dwMajorVersion <= 4)
            return 1;
        if (info.dwMajorVersion == 5 && info.dwMinorVersion == 0)
            return 2;
        return 5;
    }
    // Windows 95 is version 4.0; 98 and ME have higher minor numbers.
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        return (info.dwMinorVersion == 0) ? 4 : 3;
    return 0;
}
