// The set-up the robustness tests share: an engine installed as "Polar Lights" (the
// hostile engine, well-behaved until a test picks a misbehaviour), the fake player with
// its windows, the plug-in loaded and registered, its clocks under the test's control,
// and, when a test asks, the fake media library registered so cover art can be lent.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "EngineInstall.h"
#include "FakeClock.h"
#include "FakeITunes.h"
#include "FakePlayerWindows.h"
#include "FakeQTML.h"
#include "HostileEngine.h"
#include "QTSysDirValue.h"

namespace robust {

// Request codes written out by hand, first character in the high byte.
const long kGetS = 0x47657453;   // "GetS"
const long kFSPr = 0x46535072;   // "FSPr"
const long kFSHt = 0x46534874;   // "FSHt"
const long kGArt = 0x47417274;   // "GArt"
const long kRArt = 0x52417274;   // "RArt"
const long kPSta = 0x50537461;   // "PSta"
const long kRefr = 0x52656672;   // "Refr"
const long kTrck = 0x5472636B;   // "Trck"
const long kMous = 0x4D6F7573;   // "Mous"
const long kKey  = 0x4B657920;   // "Key "

// The plug-in's error codes, from the framework's table.
const long kBadParam = -55011;
const long kUnsupported = -55012;
const long kFileNotFound = -55027;
const long kEngineNotFound = -43;   // what the player hears from a failed "init"

inline WNDPROC ProcOf(HWND inWind)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(inWind, GWLP_WNDPROC));
}

class RobustTest : public ::testing::Test {
protected:
    // The engine library to install; the bare one cannot be bound for settings.
    virtual const char* EngineDll() const { return HOSTILE_ENGINE_DLL; }
    virtual bool CanBindEngine() const { return true; }
    virtual bool WantMediaLibrary() const { return false; }

    void SetUp() override;
    void TearDown() override;

    // "init" then "show" with the port window; the engine has an instance afterwards.
    void StartShowing();
    // The plug-in leaked the engine session (no "clr " reached it): let go of the library
    // so the installation can be removed.
    void DropLeakedEngine();

    EngineInstall mInstall;
    HostileEngine mEngine;
    FakeQTML mQT;
    std::unique_ptr<QTSysDirValue> mQTDir;
    FakePlayerWindows mWindows;
    FakeITunes mPlayer;
    RenderVisualData mData;   // a render block of the test's, all 128 (silence) at first
};

}  // namespace robust
