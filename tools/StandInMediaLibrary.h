// The media library the iTunes stand-in lends cover art through: the fake QuickTime.qts
// of the test doubles, registered (HKCU QTSysDir) for the run and unregistered after,
// with the previous value put back. The player hands out a new handle for every cover
// request, as the plug-in disposes of each one it gives back.
#pragma once

#include <string>
#include <vector>

#include "FakeQTML.h"

class StandInMediaLibrary {
public:
    ~StandInMediaLibrary() { Unregister(); }

    bool Register(std::string* outError);
    void Unregister();

    // A handle holding inBytes that no one has taken yet: the last one made while it is
    // still unlocked and not disposed, else a new one. Null when none can be made.
    Handle FreshHandle(const std::vector<unsigned char>& inBytes);

private:
    FakeQTML     mLibrary;
    bool         mRegistered = false;
    bool         mHadValue = false;
    std::wstring mPrevious;
    Handle       mLast = nullptr;
};
