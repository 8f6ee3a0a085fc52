/*
 * Supplies cover pictures as image file bytes: read from disk, drawn as a small BMP, or converted
 * to PNG. Load reads a whole file and accepts it only if Windows Imaging Component can open its
 * first frame. AsPNGOrJPEG recognises PNG and JPEG by their leading bytes and sends the rest
 * through ReencodePNG. Decodes and ReencodePNG both open the bytes with Picture, which needs COM
 * initialised and releases its interfaces when it goes out of scope.
 */
#include "CoverArt.h"

#include <windows.h>
#include <wincodec.h>

#include <cstring>

namespace {

// Larger covers are refused: the Media Player plug-in reads at most 3,000,000 bytes.
const DWORD kMaxCoverBytes = 3000000;

// Nulls the pointer after releasing it, so null is accepted and a second call does nothing.
template <typename T>
void Release(T*& ioObject)
{
    if (ioObject)
        ioObject->Release();
    ioObject = nullptr;
}

// The first frame of a picture file in memory, with what holds it open.
struct Picture {
    IWICImagingFactory*    factory = nullptr;
    IWICStream*            stream = nullptr;
    IWICBitmapDecoder*     decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;

    // Each step runs only if the one before succeeded, and the first failure is returned. Whatever
    // was opened by then stays in the members for the destructor.
    HRESULT Open(const std::vector<unsigned char>& inBytes)
    {
        HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                      reinterpret_cast<void**>(&factory));
        if (SUCCEEDED(hr))
            hr = factory->CreateStream(&stream);
        // The stream reads the caller's memory without copying it, so inBytes must stay alive and
        // unchanged as long as this Picture.
        if (SUCCEEDED(hr))
            hr = stream->InitializeFromMemory(const_cast<BYTE*>(inBytes.data()), (DWORD)inBytes.size());
        if (SUCCEEDED(hr))
            hr = factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
        if (SUCCEEDED(hr))
            hr = decoder->GetFrame(0, &frame);
        return hr;
    }
    // Releases in the reverse order of creation, so the frame and decoder go before the stream
    // they read from.
    ~Picture()
    {
        Release(frame);
        Release(decoder);
        Release(stream);
        Release(factory);
    }
};

bool Decodes(const std::vector<unsigned char>& inBytes)
{
    Picture picture;
    UINT width = 0, height = 0;
    HRESULT hr = picture.Open(inBytes);
    if (SUCCEEDED(hr))
        hr = picture.frame->GetSize(&width, &height);
    return SUCCEEDED(hr) && width > 0 && height > 0;
}

// Decodes inBytes and encodes their first frame as PNG into outBytes.
bool ReencodePNG(const std::vector<unsigned char>& inBytes, std::vector<unsigned char>* outBytes)
{
    // Stays open until the function returns, because WriteSource pulls the pixels from its frame.
    Picture picture;
    IStream* output = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    HRESULT hr = picture.Open(inBytes);
    // TRUE makes the stream own its memory block: releasing the stream frees it.
    if (SUCCEEDED(hr))
        hr = CreateStreamOnHGlobal(nullptr, TRUE, &output);
    if (SUCCEEDED(hr))
        hr = picture.factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(output, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr))
        hr = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(hr))
        hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr))
        hr = frame->WriteSource(picture.frame, nullptr);
    // The frame must be committed before the encoder, whose own commit finishes the file in the
    // stream.
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    if (SUCCEEDED(hr))
        hr = encoder->Commit();
    HGLOBAL memory = nullptr;
    if (SUCCEEDED(hr))
        hr = GetHGlobalFromStream(output, &memory);
    if (SUCCEEDED(hr)) {
        STATSTG stat = {};
        // Stat gives the number of bytes written; the memory block itself may be larger than that.
        hr = output->Stat(&stat, STATFLAG_NONAME);
        const unsigned char* bytes = static_cast<const unsigned char*>(GlobalLock(memory));
        if (SUCCEEDED(hr) && bytes)
            outBytes->assign(bytes, bytes + stat.cbSize.QuadPart);
        if (bytes)
            GlobalUnlock(memory);
        else
            hr = E_FAIL;
    }
    // Comes after the copy into outBytes, since releasing output frees the locked block's memory.
    // Failed steps leave null pointers, which Release skips.
    Release(frame);
    Release(encoder);
    Release(output);
    return SUCCEEDED(hr) && !outBytes->empty();
}

void Put16(std::vector<unsigned char>& ioOut, size_t inAt, unsigned inValue)
{
    ioOut[inAt] = (unsigned char)inValue;
    ioOut[inAt + 1] = (unsigned char)(inValue >> 8);
}

// Lowest byte first, as BMP stores its numbers: 12342 (0x3036) becomes 36 30 00 00. The caller
// makes sure that four bytes fit at inAt.
void Put32(std::vector<unsigned char>& ioOut, size_t inAt, unsigned long inValue)
{
    for (int i = 0; i < 4; i++)
        ioOut[inAt + i] = (unsigned char)(inValue >> (8 * i));
}

}  // namespace

bool CoverArt::Load(const std::wstring& inPath, std::vector<unsigned char>* outBytes, std::string* outError)
{
    HANDLE file = CreateFileW(inPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *outError = "no such file, or it cannot be opened";
        return false;
    }
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    // A failing GetFileSize returns 0xFFFFFFFF, which is over the limit and so is refused here
    // too.
    if (high != 0 || size > kMaxCoverBytes) {
        CloseHandle(file);
        *outError = "the picture is larger than 3,000,000 bytes";
        return false;
    }
    outBytes->assign(size, 0);
    DWORD got = 0;
    // An empty file skips the read and is turned down below as not being a picture.
    BOOL ok = size == 0 || ReadFile(file, outBytes->data(), size, &got, nullptr);
    CloseHandle(file);
    if (!ok || got != size) {
        *outError = "the file cannot be read";
        return false;
    }
    if (size == 0 || !Decodes(*outBytes)) {
        *outError = "not a picture (JPEG, PNG, BMP or GIF) that can be decoded";
        return false;
    }
    return true;
}

std::vector<unsigned char> CoverArt::Generated()
{
    const int kSide = 64;
    const size_t kRow = kSide * 3;   // 192 bytes: already a multiple of 4
    const size_t kHeader = 54;
    // 54 header bytes and 64 rows of 192 bytes make 12342. Header fields not set below stay 0.
    std::vector<unsigned char> out(kHeader + kRow * kSide, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, (unsigned long)out.size());
    Put32(out, 10, kHeader);
    Put32(out, 14, 40);
    Put32(out, 18, kSide);
    Put32(out, 22, kSide);   // bottom-up rows
    Put16(out, 26, 1);
    Put16(out, 28, 24);
    Put32(out, 34, (unsigned long)(kRow * kSide));
    for (int y = 0; y < kSide; y++) {
        // Row y = 0 is stored first but shown at the bottom, so it gets fromTop 63.
        int fromTop = kSide - 1 - y;
        for (int x = 0; x < kSide; x++) {
            unsigned char* p = &out[kHeader + y * kRow + x * 3];
            // Deep blue at the top into orange at the bottom, with a pale sun.
            int dx = x - 40, dy = fromTop - 40;
            // A disc of radius 10 around column 40, row 40 from the top.
            bool sun = dx * dx + dy * dy < 100;
            // fromTop runs from 0 to 63, so red goes 40 to 229, green 30 to 156 and blue 140 to
            // 14, all within a byte.
            p[2] = sun ? 255 : (unsigned char)(40 + fromTop * 3);         // red
            p[1] = sun ? 240 : (unsigned char)(30 + fromTop * 2);         // green
            p[0] = sun ? 200 : (unsigned char)(140 - fromTop * 2);        // blue
        }
    }
    return out;
}

bool CoverArt::WriteFile(const std::wstring& inPath, const std::vector<unsigned char>& inBytes)
{
    HANDLE file = CreateFileW(inPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // The :: is needed: inside this namespace a plain WriteFile would find this function, not the
    // Windows one.
    BOOL ok = ::WriteFile(file, inBytes.data(), (DWORD)inBytes.size(), &written, nullptr);
    CloseHandle(file);
    // A short write counts as failure; the incomplete file is left on disk.
    return ok && written == inBytes.size();
}

bool CoverArt::AsPNGOrJPEG(const std::vector<unsigned char>& inBytes, std::vector<unsigned char>* outBytes,
                           bool* outIsJPEG)
{
    static const unsigned char kPNG[] = {0x89, 'P', 'N', 'G'};
    static const unsigned char kJPEG[] = {0xFF, 0xD8, 0xFF};
    // The size test comes first so that memcmp never reads past a short input.
    bool png = inBytes.size() > sizeof(kPNG) && std::memcmp(inBytes.data(), kPNG, sizeof(kPNG)) == 0;
    bool jpeg = inBytes.size() > sizeof(kJPEG) && std::memcmp(inBytes.data(), kJPEG, sizeof(kJPEG)) == 0;
    *outIsJPEG = jpeg;
    if (png || jpeg) {
        *outBytes = inBytes;
        return true;
    }
    // outBytes must not be the same vector as inBytes, or this would empty the input before it is
    // decoded.
    outBytes->clear();
    return ReencodePNG(inBytes, outBytes);
}
