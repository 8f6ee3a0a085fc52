// The stand-in Media Player's core object, as minimal as the plug-in allows: it answers
// the play state (playing or stopped, as the stand-in sets it) and nothing else. It has
// no event connection point, so the plug-in's SetCore finds none and works without.
#pragma once

#include "WMPObjectSkeletons.h"

class StandInCore : public WMPCoreSkeleton {
public:
    void SetPlaying(bool inPlaying) { mPlaying = inPlaying; }
    LONG References() const { return mRefs; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObject) override
    {
        return AnswerQuery(inIID, outObject, {&__uuidof(IWMPCore)});
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&mRefs); }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG)InterlockedDecrement(&mRefs); }   // the owner's to free

    HRESULT STDMETHODCALLTYPE get_playState(WMPPlayState* outState) override;

private:
    LONG mRefs = 1;
    bool mPlaying = false;
};
