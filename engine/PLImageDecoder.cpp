/*
 * Turns image-file bytes in memory into a malloc'd block of premultiplied pixels through the
 * Windows Imaging Component. Decode checks the arguments, sets up COM and makes the factory;
 * DecodeWith then chains stream, decoder, first frame, optional scaler and format converter, and
 * copies the result out. A failure at one step skips the rest, and the output stays empty.
 */
#include "PLImageDecoder.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>
#include <stdlib.h>

namespace {

// A picture taller or wider than this is not cover art we are willing to scale.
const UINT kMaxSourceSide = 16384;

template <typename T>
void SafeRelease(T*& ioThing)
{
    // Null is accepted, so the cleanup can run whichever step failed.
    if (ioThing != nullptr)
        ioThing->Release();
    ioThing = nullptr;
}

bool DecodeWith(IWICImagingFactory* inFactory, const void* inData, long inSize, long inMaxSide,
                PLPixels* outImage)
{
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICBitmapScaler* scaler = nullptr;
    IWICFormatConverter* converter = nullptr;
    bool ok = false;

    UINT width = 0, height = 0;
    // The stream reads the caller's bytes in place, so they must stay valid until it is released
    // at the end. The size limits are tested before a pixel buffer is allocated.
    if (SUCCEEDED(inFactory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory((BYTE*)inData, (DWORD)inSize)) &&
        SUCCEEDED(inFactory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                     &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&width, &height)) &&
        width > 0 && height > 0 && width <= kMaxSourceSide && height <= kMaxSourceSide) {
        // A borrowed pointer to the frame or the scaler, with no reference of its own to release.
        IWICBitmapSource* source = frame;
        UINT outW = width, outH = height;
        if ((long)width > inMaxSide || (long)height > inMaxSide) {
            if (width >= height) {
                outW = (UINT)inMaxSide;
                // The longer side becomes inMaxSide and the other follows: 3000 x 2000 with a
                // limit of 512 gives 512 x 341. A very thin image could round to 0, so both are
                // raised to at least 1 below.
                outH = (UINT)((unsigned long long)height * (UINT)inMaxSide / width);
            } else {
                outH = (UINT)inMaxSide;
                outW = (UINT)((unsigned long long)width * (UINT)inMaxSide / height);
            }
            outW = outW < 1 ? 1 : outW;
            outH = outH < 1 ? 1 : outH;
            if (SUCCEEDED(inFactory->CreateBitmapScaler(&scaler)) &&
                SUCCEEDED(scaler->Initialize(frame, outW, outH, WICBitmapInterpolationModeFant)))
                source = scaler;
            else
                source = nullptr;
        }
        if (source != nullptr && SUCCEEDED(inFactory->CreateFormatConverter(&converter)) &&
            SUCCEEDED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                            nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
            size_t bytes = (size_t)outW * outH * 4;
            uint32_t* pixels = static_cast<uint32_t*>(malloc(bytes));
            if (pixels != nullptr &&
                SUCCEEDED(converter->CopyPixels(nullptr, outW * 4, (UINT)bytes, (BYTE*)pixels))) {
                // Ownership passes to the caller only once the copy has succeeded; otherwise the
                // block is freed here.
                outImage->pixels = pixels;
                outImage->width = (long)outW;
                outImage->height = (long)outH;
                ok = true;
            } else {
                free(pixels);
            }
        }
    }
    SafeRelease(converter);
    SafeRelease(scaler);
    SafeRelease(frame);
    SafeRelease(decoder);
    SafeRelease(stream);
    return ok;
}

}  // namespace

bool PLImageDecoder::Decode(const void* inData, long inSize, long inMaxSide, PLPixels* outImage)
{
    // Emptied before the first return, so a failed call never leaves stale values. An old pixel
    // block is not freed.
    outImage->pixels = nullptr;
    outImage->width = outImage->height = 0;
    if (inData == nullptr || inSize <= 0 || inMaxSide <= 0)
        return false;

    // S_OK and S_FALSE both need a CoUninitialize; a thread already in another
    // apartment (RPC_E_CHANGED_MODE) can use COM as it is.
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    bool ok = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, (void**)&factory))) {
        ok = DecodeWith(factory, inData, inSize, inMaxSide, outImage);
        // The factory has to go before CoUninitialize, which may end COM on this thread.
        factory->Release();
    }
    if (SUCCEEDED(init))
        CoUninitialize();
    return ok;
}
