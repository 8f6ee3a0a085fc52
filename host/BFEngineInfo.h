// An engine's description as read from the "Resources\info.txt" of its folder.
// Filled by BFVisualAPISession::GetEngineInfo and handed to the shells; a plain
// record of fixed size, all zero unless filled, every text zero-terminated.
#pragma once

#include <cstddef>

struct BFEngineInfo {
    char infoLine13[32];        // description line 13
    long infoNumbers[4];        // description lines 14 to 17, as numbers
    char altName[128];          // line 5: the name used when displayName is empty
    char displayName[128];      // line 1
    char extraText[128];        // line 3
    char libPath[1024];         // line 2, resolved to a full path
    char infoLine6[128];
    char infoLine7[64];
    char infoLines8to12[5][128];
    char infoLine18[64];
    char reserved[192];         // never filled
};

static_assert(sizeof(long) == 4, "description numbers are 32-bit");
static_assert(sizeof(BFEngineInfo) == 2544, "BFEngineInfo size");
static_assert(offsetof(BFEngineInfo, infoLine13) == 0, "BFEngineInfo layout");
static_assert(offsetof(BFEngineInfo, infoNumbers) == 32, "BFEngineInfo layout");
static_assert(offsetof(BFEngineInfo, altName) == 48, "BFEngineInfo layout");
static_assert(offsetof(BFEngineInfo, displayName) == 176, "BFEngineInfo layout");
static_assert(offsetof(BFEngineInfo, extraText) == 304, "BFEngineInfo layout");
static_assert(offsetof(BFEngineInfo, libPath) == 432, "BFEngineInfo layout");
static_assert(offsetof(BFEngineInfo, infoLine6) == 1456, "BFEngineInfo layout");
static_assert(offsetof(BFEngineInfo, infoLine7) == 1584, "BFEngineInfo layout");
static_assert(offsetof(BFEngineInfo, infoLines8to12) == 1648, "BFEngineInfo layout");
static_assert(offsetof(BFEngineInfo, infoLine18) == 2288, "BFEngineInfo layout");
static_assert(offsetof(BFEngineInfo, reserved) == 2352, "BFEngineInfo layout");
