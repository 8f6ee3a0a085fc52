/*
 * Stands between a plug-in and its engine by swapping entries in a copy of the engine's table, and
 * notes figures in the record sFigures points at. Wrap remembers the real table and hands out the
 * copy; creating an instance remembers the host's call-back and gives the engine TapCallback in
 * its place. This state is file-wide, has no locks and is shared by all instances. TakeInto has to
 * come before Wrap if the engine's name is to land in the caller's record.
 */
#include "EngineTap.h"

#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <cstring>

namespace {

EngineFigures sOwnFigures;
EngineFigures* sFigures = &sOwnFigures;
BFVisualAPI* sRealTable = nullptr;
BFVisualAPI sTable;
BFCallbackProc sHostCallback = nullptr;
LARGE_INTEGER sTicksPerSecond;

// inRoom counts the terminating zero and must be at least 1. strncpy adds no zero when the text
// fills the room, so the last byte is set by hand: room 4 turns "Polar" into "Pol".
void CopyText(char* outText, size_t inRoom, const char* inText)
{
    outText[0] = 0;
    if (inText != nullptr) {
        std::strncpy(outText, inText, inRoom - 1);
        outText[inRoom - 1] = 0;
    }
}

void TakeSound(const BF_GetSoundData_Params& inParams)
{
    EngineFigures& f = *sFigures;
    // An empty block is counted apart and leaves the sums alone, so averages over soundFrames
    // cover only blocks with samples.
    if (inParams.waveformCount <= 0 || inParams.waveform == nullptr) {
        f.emptySound++;
        return;
    }
    double sum = 0, peak = 0;
    for (long i = 0; i < inParams.waveformCount; i++) {
        double v = inParams.waveform[i];
        sum += v * v;
        peak = std::fabs(v) > peak ? std::fabs(v) : peak;
    }
    // Samples 0.5 and -0.5 give a sum of squares of 0.5, a mean of 0.25 and so an RMS of 0.5.
    double rms = std::sqrt(sum / inParams.waveformCount);
    double spectrum = 0;
    long sc = inParams.spectrum != nullptr ? inParams.spectrumCount : 0;
    for (long i = 0; i < sc; i++) {
        spectrum += inParams.spectrum[i];
        if (i < 16)
            f.spectrumSum[i] += inParams.spectrum[i];
    }
    f.soundFrames++;
    f.waveCount = inParams.waveformCount;
    f.spectrumCount = sc;
    f.rmsSum += rms;
    f.rmsMin = rms < f.rmsMin ? rms : f.rmsMin;
    f.rmsMax = rms > f.rmsMax ? rms : f.rmsMax;
    f.peak = peak > f.peak ? peak : f.peak;
    f.spectrumMeanSum += sc > 0 ? spectrum / sc : 0;
}

long BF_CDECL TapCallback(void* inRef, long inCode, intptr_t inArg1, intptr_t inArg2)
{
    // The host answers first: sound and cover are read from its answer, and only when it returned
    // 0.
    long result = sHostCallback ? sHostCallback(inRef, inCode, inArg1, inArg2) : -55012;
    if (inCode == kBFReq_GetSoundData && result == 0 && inArg1 != 0)
        TakeSound(*reinterpret_cast<const BF_GetSoundData_Params*>(inArg1));
    else if (inCode == kBFReq_GetCoverArt) {
        sFigures->coverAsks++;
        if (result == 0 && inArg1 != 0) {
            sFigures->coverGiven++;
            sFigures->coverSize = reinterpret_cast<const BFImageRef*>(inArg1)->size;
        }
    } else if (inCode == kBFReq_ReleaseCoverArt)
        sFigures->coverBack++;
    return result;
}

long BF_CDECL TapCreateInstance(BFInstanceRef* outInstance, intptr_t inReserved, BFCallbackProc inCallback,
                                void* inRef, const char* inHostDesc)
{
    // Kept before the engine is called, so that a call-back made during creation already reaches
    // the host.
    sHostCallback = inCallback;
    CopyText(sFigures->hostDesc, sizeof(sFigures->hostDesc), inHostDesc);
    // A null call-back stays null, so the engine can still tell that the host gave none.
    long result = sRealTable->CreateInstanceFcn(outInstance, inReserved, inCallback ? TapCallback : nullptr, inRef,
                                                inHostDesc);
    if (outInstance != nullptr && *outInstance != nullptr)
        sFigures->instances++;
    return result;
}

long BF_CDECL TapSetPort(BFInstanceRef inInstance, void* inPort, const BFRect* inRect, unsigned long inFlags)
{
    sFigures->ports++;
    sFigures->portFlags = inFlags;
    sFigures->portHasRect = inRect != nullptr ? 1 : 0;
    if (inRect != nullptr)
        sFigures->portRect = *inRect;
    return sRealTable->SetPortFcn(inInstance, inPort, inRect, inFlags);
}

long BF_CDECL TapRender(BFInstanceRef inInstance, intptr_t inReserved, unsigned long inFlags)
{
    EngineFigures& f = *sFigures;
    DWORD now = timeGetTime();
    if (f.frames > 0) {
        // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
        // 0x10 is 32 ms. The gap runs from start to start, drawing included.
        DWORD gap = now - f.lastFrameMS;
        f.minGapMS = gap < f.minGapMS ? gap : f.minGapMS;
        f.maxGapMS = gap > f.maxGapMS ? gap : f.maxGapMS;
    } else {
        f.firstFrameMS = now;
    }
    f.lastFrameMS = now;
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    long delay = sRealTable->RenderFcn(inInstance, inReserved, inFlags);
    QueryPerformanceCounter(&after);
    double ms = (double)(after.QuadPart - before.QuadPart) * 1000.0 / (double)sTicksPerSecond.QuadPart;
    f.frames++;
    f.drawMSSum += ms;
    f.drawMSMax = ms > f.drawMSMax ? ms : f.drawMSMax;
    f.lastDelay = delay;
    f.delaySum += delay;
    return delay;
}

long BF_CDECL TapCommand(BFInstanceRef inInstance, long inMessage, intptr_t inArg1, intptr_t inArg2)
{
    if (inMessage == kBFMsg_Track && inArg1 != 0) {
        sFigures->tracks++;
        std::memcpy(&sFigures->lastTrack, reinterpret_cast<const void*>(inArg1), sizeof(BFTrackInfo));
    }
    return sRealTable->CommandFcn(inInstance, inMessage, inArg1, inArg2);
}

}  // namespace

void EngineTap::Clear(EngineFigures* outFigures)
{
    std::memset(outFigures, 0, sizeof(*outFigures));
    // The minimums start high so that the first measurement replaces them; from 0 they would stay
    // 0.
    outFigures->minGapMS = 0xFFFFFFFF;
    outFigures->rmsMin = 1e9;
}

// The record is kept by pointer and not cleared here, so it must live as long as the tap writes to
// it.
void EngineTap::TakeInto(EngineFigures* ioFigures)
{
    sFigures = ioFigures != nullptr ? ioFigures : &sOwnFigures;
}

BFVisualAPI* EngineTap::Wrap(BFVisualAPI* inReal)
{
    if (inReal == nullptr)
        return nullptr;
    QueryPerformanceFrequency(&sTicksPerSecond);
    sRealTable = inReal;
    std::memcpy(&sTable, sRealTable, sizeof(sTable));
    const BFEngineDesc* desc = sRealTable->EngineDesc;
    CopyText(sFigures->engineName, sizeof(sFigures->engineName), desc ? desc->displayName : nullptr);
    // Only entries the engine filled are replaced, so a missing function still shows as null to
    // the plug-in.
    if (sTable.CreateInstanceFcn)
        sTable.CreateInstanceFcn = TapCreateInstance;
    if (sTable.SetPortFcn)
        sTable.SetPortFcn = TapSetPort;
    if (sTable.RenderFcn)
        sTable.RenderFcn = TapRender;
    if (sTable.CommandFcn)
        sTable.CommandFcn = TapCommand;
    return &sTable;
}

BFVisualAPI* EngineTap::Unwrap(BFVisualAPI* inTable)
{
    return inTable == &sTable ? sRealTable : inTable;
}
