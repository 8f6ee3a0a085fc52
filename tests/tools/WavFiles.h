// WAV files built byte by byte for the tests: a header with every field given, so a case
// can break exactly one of them.
#pragma once

#include <string>
#include <vector>

struct WavSpec {
    unsigned format = 1;          // 1 PCM, 3 float, 0xFFFE extensible
    unsigned channels = 1;
    unsigned long rate = 44100;
    unsigned bits = 16;
    long blockAlign = -1;         // -1: channels * bits / 8
    unsigned long fmtSize = 16;   // 40 for the extensible form
    bool dataFirst = false;       // the data chunk before the format chunk
    long dataSizeExtra = 0;       // added to the data chunk's size field (past the bytes given)
    std::string before;           // chunks placed between the format and data chunks
};

// A RIFF/WAVE file holding inSamples (bytes as stored) after a header built from inSpec.
std::string MakeWav(const WavSpec& inSpec, const std::string& inSamples);

// Little-endian 16-bit samples as stored bytes.
std::string Samples16(const std::vector<short>& inSamples);
