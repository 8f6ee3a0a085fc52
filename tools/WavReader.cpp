/*
 * Turns the bytes of a WAV file into separate left and right 16-bit samples. Load reads the whole
 * file into memory and passes it to Parse, which walks the chunks to locate format and data,
 * checks the format fields, and only then converts. The output sound is written after the last
 * check, so a refused file leaves it as it was. Refusals go through Fail, which sets the sentence
 * the caller gets.
 */
#include "WavReader.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

unsigned long U32(const unsigned char* p)
{
    // Little-endian: 44 AC 00 00 gives 0xAC44, 44100. Each byte is widened before its shift, so a
    // top byte of 0x80 or more does not shift into the sign of an int.
    return (unsigned long)p[0] | ((unsigned long)p[1] << 8) | ((unsigned long)p[2] << 16) |
           ((unsigned long)p[3] << 24);
}

unsigned U16(const unsigned char* p)
{
    return (unsigned)p[0] | ((unsigned)p[1] << 8);
}

// Returns false so that a check can set the message and leave in one statement. The text is copied
// into the string, so a caller's local buffer will do.
bool Fail(std::string* outError, const char* inText)
{
    *outError = inText;
    return false;
}

const unsigned kFormatPCM = 1;
const unsigned kFormatExtensible = 0xFFFE;
// The PCM sub-format of an extensible header: {00000001-0000-0010-8000-00AA00389B71}.
const unsigned char kPCMSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

bool WavReader::Parse(const unsigned char* inData, size_t inSize, WavSound* outSound, std::string* outError)
{
    if (inSize < 12 || std::memcmp(inData, "RIFF", 4) != 0 || std::memcmp(inData + 8, "WAVE", 4) != 0)
        return Fail(outError, "not a WAV file (no RIFF/WAVE header)");

    const unsigned char* fmt = nullptr;
    unsigned long fmtSize = 0;
    const unsigned char* data = nullptr;
    unsigned long dataSize = 0;
    // The RIFF size is often wrong in files cut by hand; the chunks themselves are checked.
    size_t pos = 12;
    // A full 8-byte chunk header must remain, which also keeps the subtraction for room from
    // wrapping. The walk ends once both chunks are found, so whatever follows the samples is not
    // looked at.
    while (pos + 8 <= inSize && (fmt == nullptr || data == nullptr)) {
        const unsigned char* chunk = inData + pos;
        unsigned long size = U32(chunk + 4);
        size_t room = inSize - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size > room)
                return Fail(outError, "the format chunk runs past the end of the file");
            fmt = chunk + 8;
            fmtSize = size;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // With this order enforced, finding data means the format is known too. If several
            // format chunks precede the data, the last one counts.
            if (fmt == nullptr)
                return Fail(outError, "the data chunk comes before the format chunk");
            if (size > room)
                return Fail(outError, "the data chunk is truncated: the file ends before its samples do");
            data = chunk + 8;
            dataSize = size;
        } else if (size > room) {
            break;   // a damaged chunk after what is needed; the checks below decide
        }
        // Chunks are padded to an even length.
        size_t next = (size_t)size + (size & 1);
        // An odd last chunk may lack its pad byte: with size 5 and room 5, next is 6 and the walk
        // stops, but the data chunk was already recorded and is still used.
        if (next > room)
            break;
        pos += 8 + next;
    }
    if (fmt == nullptr)
        return Fail(outError, "no format chunk");
    if (fmtSize < 16)
        return Fail(outError, "the format chunk is too short");
    if (data == nullptr)
        return Fail(outError, "no data chunk");

    unsigned format = U16(fmt);
    unsigned channels = U16(fmt + 2);
    unsigned long rate = U32(fmt + 4);
    unsigned blockAlign = U16(fmt + 12);
    unsigned bits = U16(fmt + 14);
    if (format == kFormatExtensible) {
        // The size test comes first because the fields read here and below reach up to byte 40 of
        // the chunk. The extension must count at least 22 bytes, which with the 18 before it make
        // those 40.
        if (fmtSize < 40 || U16(fmt + 16) < 22)
            return Fail(outError, "the extensible format chunk is too short");
        if (std::memcmp(fmt + 24, kPCMSubFormat, 16) != 0)
            return Fail(outError, "only PCM samples are supported (this file is compressed or floating point)");
    } else if (format != kFormatPCM) {
        return Fail(outError, "only PCM samples are supported (this file is compressed or floating point)");
    }
    if (channels != 1 && channels != 2)
        return Fail(outError, "only mono and stereo files are supported");
    if (bits != 8 && bits != 16)
        return Fail(outError, "only 8-bit and 16-bit samples are supported");
    if (rate < (unsigned long)kMinRate || rate > (unsigned long)kMaxRate) {
        char text[120];
        std::snprintf(text, sizeof(text), "sample rate %lu Hz is not supported (%ld to %ld Hz)", rate, kMinRate,
                      kMaxRate);
        return Fail(outError, text);
    }
    // Channels and bits are already limited, so this is 1, 2 or 4 and the division below cannot be
    // by zero. Stereo at 16 bits gives 4; 10 data bytes then make 2 frames.
    unsigned frameBytes = channels * bits / 8;
    if (blockAlign != frameBytes)
        return Fail(outError, "the block size does not match the channels and sample size");
    unsigned long frames = dataSize / frameBytes;   // a partial last frame is dropped
    if (frames == 0)
        return Fail(outError, "the file holds no samples");

    outSound->sampleRate = (long)rate;
    outSound->channels = (int)channels;
    outSound->bitsPerSample = (int)bits;
    outSound->left.resize(frames);
    outSound->right.resize(frames);
    for (unsigned long i = 0; i < frames; i++) {
        const unsigned char* f = data + (size_t)i * frameBytes;
        short s[2];
        for (unsigned ch = 0; ch < channels; ch++) {
            if (bits == 8)
                s[ch] = (short)(((int)f[ch] - 128) * 256);
            else
                s[ch] = (short)U16(f + ch * 2);
        }
        outSound->left[i] = s[0];
        outSound->right[i] = channels == 2 ? s[1] : s[0];
    }
    return true;
}

bool WavReader::Load(const std::wstring& inPath, WavSound* outSound, std::string* outError)
{
    HANDLE file = CreateFileW(inPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(outError, GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND
                                  ? "no such file"
                                  : "the file cannot be opened");
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    // INVALID_FILE_SIZE can also be the low half of a real size, so only the last error tells a
    // failure apart.
    if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        CloseHandle(file);
        return Fail(outError, "the file's size cannot be read");
    }
    // The high half has to be tested as well: a file of 4 GB and 100 bytes would otherwise pass as
    // 100 bytes.
    if (high != 0 || size > kMaxFileBytes) {
        CloseHandle(file);
        return Fail(outError, "the file is larger than 512 MB");
    }
    std::vector<unsigned char> bytes(size);
    DWORD got = 0;
    // An empty file skips the read and goes on to Parse, whose 12-byte minimum refuses it before
    // any byte is touched.
    BOOL ok = size == 0 || ReadFile(file, bytes.data(), size, &got, nullptr);
    CloseHandle(file);
    if (!ok || got != size)
        return Fail(outError, "the file cannot be read");
    return Parse(bytes.data(), bytes.size(), outSound, outError);
}
