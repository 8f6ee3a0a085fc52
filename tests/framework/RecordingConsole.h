// Test console: records every piece of text handed to it, with its length and flags.
#pragma once

#include <string>
#include <vector>

#include "BFConsole.h"

class RecordingConsole : public BFConsole {
public:
    struct Call {
        std::string text;
        long len;
        long flags;
    };

    void Output(const char* inStr, long inLen, long inFlags) override {
        mCalls.push_back({inLen < 0 ? std::string(inStr) : std::string(inStr, inLen), inLen,
                          inFlags});
        mContentSeed++;
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& c : mCalls)
            texts.push_back(c.text);
        return texts;
    }

    std::vector<Call> mCalls;
};

// Installs a console for the lifetime of the object.
class ScopedConsole {
public:
    explicit ScopedConsole(BFConsole* inConsole) : mSaved(gBFConsole) { gBFConsole = inConsole; }
    ~ScopedConsole() { gBFConsole = mSaved; }

private:
    BFConsole* mSaved;
};
