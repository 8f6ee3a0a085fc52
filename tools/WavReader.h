// Reads a PCM WAV file (8 or 16 bits, mono or stereo) into 16-bit samples per channel for
// the stand-in players. Every length in the file is checked against what is really there;
// anything else gets a sentence that says what is wrong, never a crash.
#pragma once

#include <string>
#include <vector>

struct WavSound {
    long               sampleRate = 0;
    int                channels = 0;        // as stored: 1 or 2
    int                bitsPerSample = 0;   // as stored: 8 or 16
    std::vector<short> left;                // 16-bit samples; a mono file fills both
    std::vector<short> right;
};

namespace WavReader {

// Lowest and highest sample rate taken, in Hz.
constexpr long kMinRate = 8000;
constexpr long kMaxRate = 192000;
// Largest file read, in bytes.
constexpr unsigned long kMaxFileBytes = 512ul * 1024 * 1024;

// The file's bytes as a sound. False, with outError set, when they are not one we take.
bool Parse(const unsigned char* inData, size_t inSize, WavSound* outSound, std::string* outError);

// Reads the file at a Windows path and parses it.
bool Load(const std::wstring& inPath, WavSound* outSound, std::string* outError);

}  // namespace WavReader
