/*
 * Turns the command line into the fields of StandInOptions, with helpers for paths beside the
 * program and for reporting bad input. Parse walks the arguments once: flags stand alone, the
 * other options take the next argument as their value, and values are checked as they are read. It
 * stops at the first error, and fields set before that keep their new values. A repeated option
 * overwrites the earlier one.
 */
#include "StandInOptions.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

// Takes digits, an x in either case, digits and nothing more: "640x480" gives 640 and 480, while
// "640x" and "640x480p" fail. The outputs are written only on success, and the range is left to
// the caller.
bool ParseSize(const std::wstring& inText, int* outWidth, int* outHeight)
{
    long w = 0, h = 0;
    size_t i = 0;
    size_t digits = 0;
    // At most 7 digits are read, so the number stays at or below 9999999 and cannot overflow a
    // long. An eighth digit ends the loop and then fails the test for x.
    for (; i < inText.size() && inText[i] >= L'0' && inText[i] <= L'9' && digits < 7; i++, digits++)
        w = w * 10 + (inText[i] - L'0');
    if (digits == 0 || i >= inText.size() || (inText[i] != L'x' && inText[i] != L'X'))
        return false;
    i++;
    digits = 0;
    for (; i < inText.size() && inText[i] >= L'0' && inText[i] <= L'9' && digits < 7; i++, digits++)
        h = h * 10 + (inText[i] - L'0');
    if (digits == 0 || i != inText.size())
        return false;
    *outWidth = (int)w;
    *outHeight = (int)h;
    return true;
}

}  // namespace

bool StandInOptions::Parse(int inArgc, wchar_t** inArgv, std::string* outError)
{
    for (int i = 0; i < inArgc; i++) {
        std::wstring name = inArgv[i];
        if (name.compare(0, 2, L"--") != 0) {
            *outError = "unexpected argument \"" + Narrow(name) + "\" (options begin with --)";
            return false;
        }
        if (name == L"--check" || name == L"--windowless") {
            (name == L"--check" ? checkOnly : windowless) = true;
            continue;
        }
        // text is set for options stored as they are, and given for those that may be empty; a
        // null text sends the value to the checks further down.
        std::wstring* text = nullptr;
        bool* given = nullptr;
        if (name == L"--wav") text = &wav;
        else if (name == L"--cover") text = &cover;
        else if (name == L"--snapshot") text = &snapshot;
        else if (name == L"--plugin") text = &plugin;
        else if (name == L"--title") text = &title, given = &titleGiven;
        else if (name == L"--artist") text = &artist, given = &artistGiven;
        else if (name == L"--album") text = &album, given = &albumGiven;
        else if (name != L"--seconds" && name != L"--size" && name != L"--engine" && name != L"--itunes-set") {
            *outError = "unknown option " + Narrow(name);
            return false;
        }
        if (i + 1 >= inArgc) {
            *outError = Narrow(name) + " needs a value";
            return false;
        }
        // Taken as the value even when it begins with --, so "--title --check" sets the title to
        // "--check".
        std::wstring value = inArgv[++i];
        if (text) {
            *text = value;
            if (given)
                *given = true;
            // An empty title, artist or album is a valid choice, told from an absent option by its
            // flag; an empty file name is not.
            if (!given && value.empty()) {
                *outError = Narrow(name) + " needs a file name";
                return false;
            }
        } else if (name == L"--seconds") {
            wchar_t* end = nullptr;
            double s = std::wcstod(value.c_str(), &end);
            // The test of *end rejects trailing text such as "4s", and !(s > 0) also catches NaN,
            // which s <= 0 would let pass.
            if (value.empty() || end == nullptr || *end != 0 || !(s > 0) || s > kMaxSeconds) {
                char buf[120];
                std::snprintf(buf, sizeof(buf), "--seconds %s: give a number of seconds above 0, at most %.0f",
                              Narrow(value).c_str(), kMaxSeconds);
                *outError = buf;
                return false;
            }
            seconds = s;
        } else if (name == L"--size") {
            int w = 0, h = 0;
            if (!ParseSize(value, &w, &h) || w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) {
                char buf[160];
                std::snprintf(buf, sizeof(buf), "--size %s: give WIDTHxHEIGHT, each from %d to %d pixels",
                              Narrow(value).c_str(), kMinSide, kMaxSide);
                *outError = buf;
                return false;
            }
            width = w;
            height = h;
        } else if (name == L"--itunes-set") {
            if (value == L"10.5")
                olderITunesSet = true;
            else if (value == L"10.7" || value == L"10.9")
                olderITunesSet = false;
            else {
                *outError = "--itunes-set " + Narrow(value) + ": give 10.7 (the newer set) or 10.5";
                return false;
            }
        } else {
            if (value == L"reference")
                engine = kReferenceEngine;
            else if (value == L"recording")
                engine = kRecordingEngine;
            else if (value == L"bridged" && sizeof(void*) == 8)
                engine = kBridgedEngine;
            else if (value == L"bridged") {
                *outError = "--engine bridged: a 32-bit player loads the 32-bit engine itself; "
                            "the bridge is for a 64-bit one (./polar run --arch x64)";
                return false;
            } else {
                *outError = "--engine " + Narrow(value) + ": give reference, recording or bridged";
                return false;
            }
        }
    }
    return true;
}

std::wstring StandInOptions::BesideProgram(const wchar_t* inName)
{
    wchar_t exe[MAX_PATH];
    DWORD len = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    // GetModuleFileNameW returns 0 on failure and MAX_PATH when the path was cut; both leave path
    // empty, and the result is then the bare file name.
    std::wstring path(exe, len < MAX_PATH ? len : 0);
    size_t slash = path.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) + inName;
}


int StandInFailInput(const char* inProgram, const std::string& inMessage)
{
    std::fprintf(stderr, "%s: %s\n", inProgram, inMessage.c_str());
    std::fflush(stderr);
    return kStandInBadInput;
}
