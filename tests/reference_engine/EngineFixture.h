// The fixture of the reference engine suites: the DLL loaded afresh for each test, a
// fake host, and helpers that create an instance, give it a port and draw frames at
// the engine's own pace (as a host's redraw timer would).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "FakeHost.h"
#include "ReferenceEngine.h"
#include "TestCanvas.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.Load()) << "PolarLightsReference.dll did not load or gave no table";
        api = engine.api;
    }

    void TearDown() override
    {
        for (BFInstanceRef inst : made)
            api->ReleaseInstanceFcn(inst);
        made.clear();
        engine.Unload();
    }

    // An instance for inHost, released at the end of the test unless the test does.
    BFInstanceRef Make(FakeHost& inHost, const char* inDesc = FakeHost::kITunesDesc)
    {
        BFInstanceRef inst = inHost.Create(api, inDesc);
        if (inst != nullptr)
            made.push_back(inst);
        return inst;
    }

    void Release(BFInstanceRef inInst)
    {
        for (size_t i = 0; i < made.size(); ++i)
            if (made[i] == inInst)
                made.erase(made.begin() + (long)i);
        api->ReleaseInstanceFcn(inInst);
    }

    // Draws frames for about inSeconds, waiting between them as long as the engine asks.
    void RunFor(BFInstanceRef inInst, double inSeconds,
                unsigned long inFlags = kBFRender_Frame | kBFRender_NoWindow)
    {
        DWORD start = GetTickCount();
        while (GetTickCount() - start < (DWORD)(inSeconds * 1000)) {
            long delay = api->RenderFcn(inInst, 0, inFlags);
            Sleep(delay > 0 && delay < 100 ? (DWORD)delay : 1);
        }
    }

    // The DC port of a canvas, with its whole area as the rectangle.
    long GiveCanvas(BFInstanceRef inInst, TestCanvas& inCanvas, unsigned long inExtraFlags = 0)
    {
        BFRect rect = { 0, 0, inCanvas.Width(), inCanvas.Height() };
        return api->SetPortFcn(inInst, inCanvas.DC(), &rect, kBFOutput_DC | inExtraFlags);
    }

    static BFTrackInfo Track(const wchar_t* inTitle, const wchar_t* inArtist, const wchar_t* inAlbum)
    {
        BFTrackInfo info = {};
        info.size = kBFTrackInfoSize;
        info.version = kBFTrackInfoVersion;
        wcsncpy(info.title, inTitle, kBFTrackTextUnits - 1);
        wcsncpy(info.artist, inArtist, kBFTrackTextUnits - 1);
        wcsncpy(info.album, inAlbum, kBFTrackTextUnits - 1);
        return info;
    }

    long Send(BFInstanceRef inInst, long inMessage, intptr_t inArg1 = 0, intptr_t inArg2 = 0)
    {
        return api->CommandFcn(inInst, inMessage, inArg1, inArg2);
    }

    ReferenceEngine engine;
    BFVisualAPI* api = nullptr;
    std::vector<BFInstanceRef> made;
};

// Parts of the picture the checks look at (the engine's layout: text top left, cover
// art top right, the ribbon and the curtains' glow in the lower part).
const Region kLowerPart = { 0.0, 0.70, 1.0, 1.0 };
const Region kTitleArea = { 0.03, 0.03, 0.60, 0.16 };
const Region kCoverCorner = { 0.70, 0.0, 1.0, 0.40 };
