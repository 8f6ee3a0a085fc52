/*
 * Turns the text of an engine's description into a BFEngineInfo record, where a line's position
 * decides its member. BFReadEngineInfo clears the record and walks 18 lines, handing texts to
 * BFCopyEngineInfoText and numbers to bf_atoi. The library line goes to the caller as it stands,
 * and libPath stays empty.
 */
#include "BFEngineInfoReader.h"

#include <string.h>

#include "BF.h"
#include "BFIStream.h"

// Cuts a text that is too long and always ends it with a zero: a 64-byte member takes 63
// characters.
void BFCopyEngineInfoText(const UtilStr& inText, char* outMember, long inMemberSize,
                          bool inPlaceholder)
{
    // A lone "*" leaves the member as it was, which after the clearing in BFReadEngineInfo means
    // empty.
    if (inPlaceholder && inText.Length() == 1 && inText.CStr()[0] == '*')
        return;
    long len = inText.Length();
    if (len > inMemberSize - 1)
        len = inMemberSize - 1;
    if (len > 0)
        memcpy(outMember, inText.CStr(), len);
    outMember[len] = 0;
}

void BFReadEngineInfo(const UtilStr& inText, BFEngineInfo* outInfo, UtilStr* outLibLine)
{
    memset(outInfo, 0, sizeof(*outInfo));

    BFIStream lines;
    lines.Tie(inText);
    UtilStr line;
    // The stream keeps handing out empty lines once the text is used up, so a short
    // file leaves the remaining members empty.
    for (int lineNum = 1; lineNum <= 18; ++lineNum) {
        lines.Readln(&line);
        switch (lineNum) {
        case 1:  BFCopyEngineInfoText(line, outInfo->displayName, sizeof(outInfo->displayName), true); break;
        case 2:
            // Optional: with a null outLibLine the line is read and dropped, so the later ones
            // keep their numbers.
            if (outLibLine != nullptr)
                outLibLine->Assign(line);
            break;
        case 3:  BFCopyEngineInfoText(line, outInfo->extraText, sizeof(outInfo->extraText), true); break;
        case 4:  break;
        case 5:  BFCopyEngineInfoText(line, outInfo->altName, sizeof(outInfo->altName), true); break;
        case 6:  BFCopyEngineInfoText(line, outInfo->infoLine6, sizeof(outInfo->infoLine6), true); break;
        case 7:  BFCopyEngineInfoText(line, outInfo->infoLine7, sizeof(outInfo->infoLine7), true); break;
        case 8: case 9: case 10: case 11: case 12:
            BFCopyEngineInfoText(line, outInfo->infoLines8to12[lineNum - 8],
                                 sizeof(outInfo->infoLines8to12[0]), true);
            break;
        case 13: BFCopyEngineInfoText(line, outInfo->infoLine13, sizeof(outInfo->infoLine13), true); break;
        case 14: case 15: case 16: case 17:
            outInfo->infoNumbers[lineNum - 14] = bf_atoi(line.CStr(), line.Length());
            break;
        case 18: BFCopyEngineInfoText(line, outInfo->infoLine18, sizeof(outInfo->infoLine18), true); break;
        }
    }
}
