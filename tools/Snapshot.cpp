/*
 * Copies a window's client area into a bitmap whose memory the program can read, then has the
 * Windows Imaging Component encode those pixels as a PNG. WriteWindowPNG owns the GDI objects and
 * EncodePNG the COM ones; a failure comes back as an HRESULT with the name of the step, which
 * becomes the error text.
 */
#include "Snapshot.h"

#include <wincodec.h>

#include <cstdio>

namespace {

// Accepts null and clears the pointer, so objects that were never created can go through it too.
template <typename T>
void Release(T*& ioObject)
{
    if (ioObject)
        ioObject->Release();
    ioObject = nullptr;
}

std::string HResultText(const char* inWhat, HRESULT inResult)
{
    char text[160];
    std::snprintf(text, sizeof(text), "%s failed (0x%08lx)", inWhat, (unsigned long)inResult);
    return text;
}

// Encodes top-down 32-bit BGRA pixels as PNG.
HRESULT EncodePNG(const std::wstring& inPath, UINT inWidth, UINT inHeight, BYTE* inPixels, const char** outStep)
{
    // All start as null and each call runs only if the ones before it succeeded, so the releases
    // at the end work wherever the chain stopped.
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* props = nullptr;
    *outStep = "creating the imaging factory";
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr)) {
        *outStep = "opening the file";
        hr = factory->CreateStream(&stream);
        if (SUCCEEDED(hr))
            hr = stream->InitializeFromFilename(inPath.c_str(), GENERIC_WRITE);
    }
    if (SUCCEEDED(hr)) {
        *outStep = "creating the PNG encoder";
        hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    }
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr))
        hr = encoder->CreateNewFrame(&frame, &props);
    if (SUCCEEDED(hr))
        hr = frame->Initialize(props);
    if (SUCCEEDED(hr))
        hr = frame->SetSize(inWidth, inHeight);
    // SetPixelFormat may write back a different format that the encoder supports. The pixels are
    // passed on unconverted, so anything but BGRA has to stop here.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (SUCCEEDED(hr))
        hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA))
        hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (SUCCEEDED(hr)) {
        *outStep = "encoding the picture";
        // Rows of 32-bit pixels need no padding: 640 by 480 gives a stride of 2560 bytes and a
        // buffer of 1,228,800.
        hr = frame->WritePixels(inHeight, inWidth * 4, inWidth * 4 * inHeight, inPixels);
    }
    // The frame must be committed before the encoder, whose own commit finishes the file.
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    if (SUCCEEDED(hr)) {
        *outStep = "writing the file";
        hr = encoder->Commit();
    }
    Release(props);
    Release(frame);
    Release(encoder);
    Release(stream);
    Release(factory);
    return hr;
}

}  // namespace

bool Snapshot::WriteWindowPNG(HWND inWind, const std::wstring& inPath, std::string* outError)
{
    RECT client;
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    if (!IsWindow(inWind) || !GetClientRect(inWind, &client) || client.right <= 0 || client.bottom <= 0) {
        *outError = "the output window is gone or empty";
        return false;
    }
    const int width = client.right;
    const int height = client.bottom;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top-down rows, as the encoder takes them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC windowDC = GetDC(inWind);
    HDC memDC = windowDC ? CreateCompatibleDC(windowDC) : nullptr;
    HBITMAP bitmap = memDC ? CreateDIBSection(memDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bool copied = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memDC, bitmap);
        copied = BitBlt(memDC, 0, 0, width, height, windowDC, 0, 0, SRCCOPY) != FALSE;
        SelectObject(memDC, old);
        // GDI may batch its drawing; the flush completes it before the code touches the bitmap's
        // memory directly.
        GdiFlush();
    }
    if (memDC)
        DeleteDC(memDC);
    if (windowDC)
        ReleaseDC(inWind, windowDC);
    if (!copied) {
        if (bitmap)
            DeleteObject(bitmap);
        *outError = "the window's picture cannot be copied";
        return false;
    }
    // A window's pixels carry no alpha: make every one opaque.
    BYTE* p = static_cast<BYTE*>(bits);
    // The bytes of a pixel lie in the order blue, green, red, alpha, hence offset 3.
    for (int i = 0; i < width * height; i++)
        p[i * 4 + 3] = 0xFF;

    const char* step = "";
    HRESULT hr = EncodePNG(inPath, (UINT)width, (UINT)height, p, &step);
    // The pixels belong to the bitmap, so it can go only after encoding.
    DeleteObject(bitmap);
    if (FAILED(hr)) {
        *outError = HResultText(step, hr);
        return false;
    }
    return true;
}
