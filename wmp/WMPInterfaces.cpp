// The interface identifiers of the player's interfaces: ours from the published values,
// wmp.h's (IID_IWMPMedia3, IID_IWMPEvents, ...) defined here once through <initguid.h>.
#include <windows.h>
#include <ole2.h>
#include <oaidl.h>
#include <ocidl.h>
#include <initguid.h>
#include <wmp.h>

#include "WMPInterfaces.h"

extern "C" const IID IID_IWMPEffects =
    { 0xD3984C13, 0xC3CB, 0x48E2, { 0x8B, 0xE5, 0x51, 0x68, 0x34, 0x0B, 0x4F, 0x35 } };
extern "C" const IID IID_IWMPEffects2 =
    { 0x695386EC, 0xAA3C, 0x4618, { 0xA5, 0xE1, 0xDD, 0x9A, 0x8B, 0x98, 0x76, 0x32 } };
extern "C" const IID IID_IWMPMetadataPicture =
    { 0x5C29BBE0, 0xF87D, 0x4C45, { 0xAA, 0x28, 0xA7, 0x0F, 0x02, 0x30, 0xFF, 0xA9 } };
