/*
 * Answers the play state from the flag that SetPlaying last set.
 */
#include "StandInCore.h"

HRESULT STDMETHODCALLTYPE StandInCore::get_playState(WMPPlayState* outState)
{
    if (outState == nullptr)
        return E_POINTER;
    *outState = mPlaying ? wmppsPlaying : wmppsStopped;
    return S_OK;
}
