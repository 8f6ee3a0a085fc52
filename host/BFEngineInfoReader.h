// The byte-level half of reading an engine's description: cuts the text of
// "Resources\info.txt" into the members of a BFEngineInfo. BFVisualAPISession reads the
// file and resolves the library line against the engine folder; the rest is here.
#pragma once

#include "BFEngineInfo.h"
#include "UtilStr.h"

// Zeroes the record and fills it from the description's first 18 lines. Line 2, the
// library path relative to the engine folder, is not stored: it is handed out in
// outLibLine (may be null) for the caller to resolve into libPath.
void BFReadEngineInfo(const UtilStr& inText, BFEngineInfo* outInfo, UtilStr* outLibLine);

// Copies inText into a member of inMemberSize bytes, cut so that it stays
// zero-terminated. With inPlaceholder a text that is exactly "*" leaves the member as it is.
void BFCopyEngineInfoText(const UtilStr& inText, char* outMember, long inMemberSize,
                          bool inPlaceholder);
