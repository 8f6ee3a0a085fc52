/*
 * Builds a complete WAV file in a string, from the inside out: the format fields come first, are
 * wrapped in their chunk, joined with the data chunk and put behind the RIFF header, since each
 * size field needs the length of what follows it. Values from the spec are written unchecked, so a
 * header may contradict its own data.
 */
#include "WavFiles.h"

namespace {

void Put16(std::string& ioOut, unsigned inValue)
{
    ioOut += (char)(inValue & 0xFF);
    ioOut += (char)((inValue >> 8) & 0xFF);
}

void Put32(std::string& ioOut, unsigned long inValue)
{
    for (int i = 0; i < 4; i++)
        ioOut += (char)((inValue >> (8 * i)) & 0xFF);
}

}  // namespace

std::string MakeWav(const WavSpec& inSpec, const std::string& inSamples)
{
    std::string fmt;
    Put16(fmt, inSpec.format);
    Put16(fmt, inSpec.channels);
    Put32(fmt, inSpec.rate);
    unsigned align = inSpec.blockAlign >= 0 ? (unsigned)inSpec.blockAlign : inSpec.channels * inSpec.bits / 8;
    Put32(fmt, inSpec.rate * align);
    Put16(fmt, align);
    Put16(fmt, inSpec.bits);
    if (inSpec.fmtSize >= 40) {
        // Extension: its size, valid bits, channel mask, the PCM sub-format.
        Put16(fmt, 22);
        Put16(fmt, inSpec.bits);
        Put32(fmt, inSpec.channels == 2 ? 3 : 4);
        const unsigned char pcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.append(reinterpret_cast<const char*>(pcm), 16);
    }
    // Forces the chunk to the requested size: 14 cuts off the bits field, which starts at byte 14,
    // and a larger size is filled with zeros.
    fmt.resize(inSpec.fmtSize, '\0');

    std::string fmtChunk = "fmt ";
    Put32(fmtChunk, inSpec.fmtSize);
    fmtChunk += fmt;
    std::string dataChunk = "data";
    // With 4 bytes of samples and an extra of 100 the field says 104, while the RIFF size below
    // still counts only the bytes present.
    Put32(dataChunk, (unsigned long)((long)inSamples.size() + inSpec.dataSizeExtra));
    dataChunk += inSamples;

    std::string body = "WAVE";
    if (inSpec.dataFirst)
        body += dataChunk + fmtChunk;
    else
        body += fmtChunk + inSpec.before + dataChunk;
    std::string out = "RIFF";
    Put32(out, (unsigned long)body.size());
    return out + body;
}

std::string Samples16(const std::vector<short>& inSamples)
{
    std::string out;
    for (short s : inSamples)
        Put16(out, (unsigned)(unsigned short)s);
    return out;
}
