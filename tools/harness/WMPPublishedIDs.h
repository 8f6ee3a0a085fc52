// The published identifiers of the player's interfaces, written out once for the stand-in
// players, the benchmark and the tests: they reach the plug-in the way the player does,
// with identifiers of their own rather than the plug-in's copies.
#pragma once

#include <windows.h>

extern const IID kWMPIID_IWMPEffects;
extern const IID kWMPIID_IWMPEffects2;
extern const IID kWMPIID_IWMPMedia;
extern const IID kWMPIID_IWMPMedia3;
extern const IID kWMPIID_IWMPMetadataPicture;
