/*
 * Reads and writes PNG files through the Windows Imaging Component, with pixels held as tightly
 * packed 32-bit BGRA rows. Both directions get a factory first, then run a chain of steps in which
 * each one is skipped once hr holds a failure. Control therefore reaches the same releases at the
 * end whichever step failed, and the result is simply whether hr is still a success.
 */
#include "PngPixels.h"

#include <windows.h>
#include <wincodec.h>

namespace {

// Accepts null, so the shared clean-up also works for objects that a failed chain never created.
template <typename T>
void Release(T*& ioObject)
{
    if (ioObject)
        ioObject->Release();
    ioObject = nullptr;
}

// Null when the object cannot be created, for example when COM is not initialised on this thread.
IWICImagingFactory* Factory()
{
    IWICImagingFactory* factory = nullptr;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     reinterpret_cast<void**>(&factory));
    return factory;
}

}  // namespace

bool ReadPNG(const std::wstring& inPath, Pixels* outPixels)
{
    IWICImagingFactory* factory = Factory();
    if (factory == nullptr)
        return false;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    UINT w = 0, h = 0;
    HRESULT hr = factory->CreateDecoderFromFilename(inPath.c_str(), nullptr, GENERIC_READ,
                                                    WICDecodeMetadataCacheOnDemand, &decoder);
    if (SUCCEEDED(hr))
        hr = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(hr))
        hr = factory->CreateFormatConverter(&converter);
    // Converts whatever format the file uses, so that four bytes a pixel, blue first, holds for
    // every picture read.
    if (SUCCEEDED(hr))
        hr = converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr))
        hr = converter->GetSize(&w, &h);
    if (SUCCEEDED(hr)) {
        outPixels->width = (int)w;
        outPixels->height = (int)h;
        // Rows have no padding: a 64 x 64 picture has a stride of 256 bytes and takes 16384 in
        // all.
        outPixels->bgra.assign((size_t)w * h * 4, 0);
        hr = converter->CopyPixels(nullptr, w * 4, (UINT)outPixels->bgra.size(), outPixels->bgra.data());
    }
    Release(converter);
    Release(frame);
    Release(decoder);
    Release(factory);
    return SUCCEEDED(hr);
}

bool WriteOneColourPNG(const std::wstring& inPath, int inWidth, int inHeight, unsigned char inR, unsigned char inG,
                       unsigned char inB)
{
    std::vector<unsigned char> rows((size_t)inWidth * inHeight * 4);
    for (size_t i = 0; i < rows.size(); i += 4) {
        rows[i] = inB;
        rows[i + 1] = inG;
        rows[i + 2] = inR;
        rows[i + 3] = 255;
    }
    IWICImagingFactory* factory = Factory();
    if (factory == nullptr)
        return false;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* props = nullptr;
    // A variable because SetPixelFormat takes a pointer and may write back the format it chose.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    HRESULT hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromFilename(inPath.c_str(), GENERIC_WRITE);
    if (SUCCEEDED(hr))
        hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr))
        hr = encoder->CreateNewFrame(&frame, &props);
    if (SUCCEEDED(hr))
        hr = frame->Initialize(props);
    if (SUCCEEDED(hr))
        hr = frame->SetSize((UINT)inWidth, (UINT)inHeight);
    if (SUCCEEDED(hr))
        hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr))
        hr = frame->WritePixels((UINT)inHeight, (UINT)inWidth * 4, (UINT)rows.size(), rows.data());
    // The frame has to be committed before the encoder, whose own commit completes the file.
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    if (SUCCEEDED(hr))
        hr = encoder->Commit();
    // The stream keeps the file open until it is released, so this must happen before a caller
    // reads the file back.
    Release(props);
    Release(frame);
    Release(encoder);
    Release(stream);
    Release(factory);
    return SUCCEEDED(hr);
}
