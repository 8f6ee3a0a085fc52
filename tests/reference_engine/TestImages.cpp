/*
 * Builds small single-colour pictures in memory, returned as the bytes of an image file in a
 * std::string. BMP and GIF are written byte by byte through Put16 and Put32, so they need no
 * codec; MakeEncoded has the Windows Imaging Component write the format it is asked for. Colours
 * come in as 0x00RRGGBB and are split into the channel order each format wants.
 */
#include "TestImages.h"

#include <objbase.h>
#include <wincodec.h>
#include <string.h>
#include <vector>

namespace {

void Put16(std::string& ioOut, uint16_t inValue)
{
    ioOut += (char)(inValue & 0xFF);
    ioOut += (char)(inValue >> 8);
}

// The low half goes first, as BMP wants its numbers: 0x00E67814 becomes the bytes 14 78 E6 00.
void Put32(std::string& ioOut, uint32_t inValue)
{
    Put16(ioOut, (uint16_t)(inValue & 0xFFFF));
    Put16(ioOut, (uint16_t)(inValue >> 16));
}

}  // namespace

std::string MakeBmp(long inWidth, long inHeight, uint32_t inColour)
{
    // 24-bit rows, bottom-up, each padded to four bytes.
    long rowBytes = (inWidth * 3 + 3) & ~3L;
    // A width of 64 gives rows of 192 bytes and needs no padding, so 64 x 64 takes 12288 bytes
    // here and 12342 with the headers. A width of 1 pads its 3 bytes to 4.
    uint32_t pixelBytes = (uint32_t)(rowBytes * inHeight);
    std::string out;
    out += "BM";
    Put32(out, 14 + 40 + pixelBytes);   // file size
    Put32(out, 0);                      // reserved
    Put32(out, 14 + 40);                // offset of the pixels
    Put32(out, 40);                     // BITMAPINFOHEADER
    Put32(out, (uint32_t)inWidth);
    Put32(out, (uint32_t)inHeight);
    Put16(out, 1);                      // planes
    Put16(out, 24);                     // bits per pixel
    Put32(out, 0);                      // BI_RGB
    Put32(out, pixelBytes);
    Put32(out, 2835);                   // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (long y = 0; y < inHeight; ++y) {
        for (long x = 0; x < inWidth; ++x) {
            // BMP stores blue first, then green, then red.
            out += (char)(inColour & 0xFF);
            out += (char)((inColour >> 8) & 0xFF);
            out += (char)((inColour >> 16) & 0xFF);
        }
        out.append((size_t)(rowBytes - inWidth * 3), '\0');
    }
    return out;
}

std::string MakeGif1x1(uint32_t inColour)
{
    std::string out = "GIF89a";
    Put16(out, 1);                    // width
    Put16(out, 1);                    // height
    out += (char)0x80;                // a global palette of 2 colours
    out += '\0';                      // background colour index
    out += '\0';                      // pixel aspect
    // The GIF palette is in red, green, blue order, the reverse of the BMP pixels above.
    out += (char)((inColour >> 16) & 0xFF);   // colour 0
    out += (char)((inColour >> 8) & 0xFF);
    out += (char)(inColour & 0xFF);
    out.append(3, '\0');              // colour 1: black
    out += ',';                       // image descriptor at 0,0, 1 x 1, no local palette
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out += '\0';
    // LZW, minimum code size 2, 3-bit codes from the low bit up: clear (4), pixel 0,
    // end (5) = 100 000 101 -> 0x44 0x01.
    out += (char)0x02;
    // Length of the data block that follows: two bytes. The zero after them is an empty block,
    // which ends the data.
    out += (char)0x02;
    // Packed from the low bit, the codes give 4 + (0 << 3) + (5 << 6) = 324 = 0x0144, stored low
    // byte first.
    out += (char)0x44;
    out += (char)0x01;
    out += '\0';                      // end of the image data
    out += ';';                       // trailer
    return out;
}

std::string MakeEncoded(const GUID& inFormat, long inWidth, long inHeight, uint32_t inColour)
{
    std::string out;
    // This fails if the thread already uses another COM threading model, but COM is usable then as
    // well, so the work goes on. The result is kept because only a successful call, S_FALSE
    // included, may be balanced by CoUninitialize.
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    // Rows are packed without padding, matching the inWidth * 3 stride given to WritePixels.
    std::vector<uint8_t> pixels((size_t)(inWidth * inHeight * 3));
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = (uint8_t)(inColour & 0xFF);
        pixels[i + 1] = (uint8_t)((inColour >> 8) & 0xFF);
        pixels[i + 2] = (uint8_t)((inColour >> 16) & 0xFF);
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // The chain stops at the first failure, leaving later pointers null for the cleanup to skip
    // and the returned string empty. SetPixelFormat may put another format into its argument; the
    // comparison rejects that, since the buffer holds 24-bit BGR only.
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory, (void**)&factory)) &&
              SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
              SUCCEEDED(factory->CreateEncoder(inFormat, nullptr, &encoder)) &&
              SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
              SUCCEEDED(frame->SetSize((UINT)inWidth, (UINT)inHeight)) &&
              SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
              SUCCEEDED(frame->WritePixels((UINT)inHeight, (UINT)(inWidth * 3), (UINT)pixels.size(),
                                           pixels.data())) &&
              SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    if (ok) {
        HGLOBAL memory = nullptr;
        if (SUCCEEDED(GetHGlobalFromStream(stream, &memory))) {
            // The length comes from the stream, because the memory block behind it can be larger
            // than what was written.
            STATSTG stat = {};
            stream->Stat(&stat, STATFLAG_NONAME);
            const char* bytes = static_cast<const char*>(GlobalLock(memory));
            if (bytes != nullptr) {
                out.assign(bytes, (size_t)stat.cbSize.QuadPart);
                GlobalUnlock(memory);
            }
        }
    }
    // The stream was created to free its memory block on release, so the bytes are copied out
    // before this point. All interfaces must be released before CoUninitialize.
    if (frame)
        frame->Release();
    if (encoder)
        encoder->Release();
    if (stream)
        stream->Release();
    if (factory)
        factory->Release();
    if (SUCCEEDED(init))
        CoUninitialize();
    return out;
}
