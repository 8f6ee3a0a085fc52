// What the stand-ins report of an engine: figures taken between a plug-in and its engine
// (EngineTap). They are taken in the player's process, or for an engine run through the
// bridge in the bridge's 32-bit process, whose figures a 64-bit player reads from a shared
// section (EngineFiguresSection): one layout for both architectures.
#pragma once

#include <stddef.h>

#include "BFVisualAPI.h"

struct EngineFigures {
    char          engineName[128];     // the engine's display name ("" before binding)
    char          hostDesc[256];       // the description the plug-in gave CreateInstance
    long          instances;           // CreateInstance calls that made one
    long          ports;               // SetPort calls
    unsigned long portFlags;           // of the last one
    long          portHasRect;         // 1 when it came with a rectangle
    BFRect        portRect;

    long          frames;              // RenderFcn calls
    unsigned long firstFrameMS, lastFrameMS;   // timeGetTime at their starts
    unsigned long minGapMS, maxGapMS;
    long          lastDelay;           // RenderFcn's last answer
    double        drawMSSum, drawMSMax;        // time spent inside RenderFcn
    double        delaySum;

    long          soundFrames;         // "GetS" answered with samples
    long          waveCount, spectrumCount;    // of the last one
    long          emptySound;          // "GetS" answered with no samples
    double        rmsSum, rmsMin, rmsMax, peak;
    double        spectrumMeanSum;
    double        spectrumSum[16];     // first 16 values, summed over frames

    long          tracks;              // "Trck" messages
    long          coverAsks, coverGiven, coverBack;   // "GArt", "GArt" answered 0, "RArt"
    long          coverSize;           // bytes of the last picture lent
    long          reserved;
    BFTrackInfo   lastTrack;
};
static_assert(sizeof(EngineFigures) == 3776, "EngineFigures layout");
static_assert(offsetof(EngineFigures, hostDesc) == 128 && offsetof(EngineFigures, instances) == 384 &&
              offsetof(EngineFigures, portHasRect) == 396 && offsetof(EngineFigures, portRect) == 400 &&
              offsetof(EngineFigures, frames) == 416 && offsetof(EngineFigures, lastDelay) == 436 &&
              offsetof(EngineFigures, drawMSSum) == 440 && offsetof(EngineFigures, delaySum) == 456 &&
              offsetof(EngineFigures, soundFrames) == 464 && offsetof(EngineFigures, emptySound) == 476 &&
              offsetof(EngineFigures, rmsSum) == 480 && offsetof(EngineFigures, spectrumSum) == 520 &&
              offsetof(EngineFigures, tracks) == 648 && offsetof(EngineFigures, coverSize) == 664 &&
              offsetof(EngineFigures, lastTrack) == 672,
              "EngineFigures layout");
