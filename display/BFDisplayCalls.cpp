/*
 * Fills the shared call table with the real Windows functions.
 */
#include "BFDisplayCalls.h"

BFDisplayCalls gBFDisplayCalls = {
    ::GetProcAddress,
    ::EnumDisplaySettingsA,
};
