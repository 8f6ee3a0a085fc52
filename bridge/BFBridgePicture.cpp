// Device-context output through a shared DIB.
#include "BFBridgePicture.h"

#include <stdio.h>
#include <string.h>

#include "BFBridgeProtocol.h"
#include "BFError.h"

namespace {

// Shares one picture between two processes through a named section of 32-bit pixels. Create makes
// the section and maps it for reading; Open, given the same channel name, serial and size, wraps
// it in a DIB and a memory DC to draw into. Once the drawing is flushed, CopyTo on the creating
// side puts the pixels into a real DC. Both sides build the name here and the bitmap layout in
// Describe, so the two agree only if serial, width and height do.
void PictureName(const wchar_t* inChannelName, uint32_t inSerial, wchar_t* outName, size_t inMax)
{
    swprintf(outName, inMax, L"%ls-d%08lx", inChannelName, (unsigned long)inSerial);
}

// The upper limit also keeps the byte count in Create within a DWORD: 8192 x 8192 x 4 is
// 268,435,456.
bool GoodSize(int32_t inWidth, int32_t inHeight)
{
    return inWidth > 0 && inHeight > 0 && inWidth <= kBFBridgeMaxPictureSide && inHeight <= kBFBridgeMaxPictureSide;
}

}  // namespace

BFBridgePicture::BFBridgePicture()
    : mSection(nullptr), mBits(nullptr), mBitmap(nullptr), mOldBitmap(nullptr), mDC(nullptr), mSerial(0),
      mWidth(0), mHeight(0)
{
}

BFBridgePicture::~BFBridgePicture()
{
    Close();
}

void BFBridgePicture::Close()
{
    if (mDC != nullptr) {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(mDC, mOldBitmap);
        DeleteDC(mDC);
    }
    // With a DIB, mBits belongs to the bitmap and goes with it; only the view mapped by Create is
    // unmapped here. The section handle is closed separately in both cases.
    if (mBitmap != nullptr)
        DeleteObject(mBitmap);
    else if (mBits != nullptr)
        UnmapViewOfFile(mBits);
    if (mSection != nullptr)
        CloseHandle(mSection);
    mSection = nullptr;
    mBits = nullptr;
    mBitmap = nullptr;
    mOldBitmap = nullptr;
    mDC = nullptr;
    mSerial = 0;
    mWidth = mHeight = 0;
}

// Uses mWidth and mHeight, so they must be set before the call. At 32 bits a row is exactly width
// x 4 bytes, without padding, which matches the section size Create asks for.
void BFBridgePicture::Describe(BITMAPINFO* outInfo) const
{
    memset(outInfo, 0, sizeof(*outInfo));
    outInfo->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    outInfo->bmiHeader.biWidth = mWidth;
    outInfo->bmiHeader.biHeight = -mHeight;   // top-down
    outInfo->bmiHeader.biPlanes = 1;
    outInfo->bmiHeader.biBitCount = 32;
    outInfo->bmiHeader.biCompression = BI_RGB;
}

long BFBridgePicture::Create(const wchar_t* inChannelName, uint32_t inSerial, int32_t inWidth, int32_t inHeight)
{
    Close();
    if (inChannelName == nullptr || !GoodSize(inWidth, inHeight))
        return kBFErrBadParam;
    wchar_t name[128];
    PictureName(inChannelName, inSerial, name, 128);
    DWORD bytes = (DWORD)inWidth * (DWORD)inHeight * 4;
    mSection = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, name);
    if (mSection == nullptr)
        return BFError::TranslateErr(GetLastError(), kBFErrDomainOS);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        Close();
        return kBFErrNameConflict;
    }
    mBits = MapViewOfFile(mSection, FILE_MAP_READ, 0, 0, bytes);
    if (mBits == nullptr) {
        // The error is taken before Close, whose own system calls could replace it.
        long err = BFError::TranslateErr(GetLastError(), kBFErrDomainOS);
        Close();
        return err;
    }
    mSerial = inSerial;
    mWidth = inWidth;
    mHeight = inHeight;
    return 0;
}

long BFBridgePicture::Open(const wchar_t* inChannelName, uint32_t inSerial, int32_t inWidth, int32_t inHeight,
                           int32_t inLeft, int32_t inTop)
{
    Close();
    if (inChannelName == nullptr || !GoodSize(inWidth, inHeight))
        return kBFErrBadParam;
    wchar_t name[128];
    PictureName(inChannelName, inSerial, name, 128);
    mSection = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name);
    if (mSection == nullptr)
        return kBFErrNotAvailable;
    mSerial = inSerial;
    mWidth = inWidth;
    mHeight = inHeight;
    BITMAPINFO info;
    Describe(&info);
    // The DIB maps the section at its own size: a section smaller than the picture fails here.
    mBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &mBits, mSection, 0);
    mDC = mBitmap != nullptr ? CreateCompatibleDC(nullptr) : nullptr;
    if (mDC == nullptr) {
        Close();
        return kBFErrNotAvailable;
    }
    // The DC's first bitmap is kept because Close has to select it back.
    mOldBitmap = static_cast<HBITMAP>(SelectObject(mDC, mBitmap));
    // For a port at (100, 50) the origin becomes (-100, -50), so a pixel drawn at (100, 50) lands
    // on (0, 0) of the picture.
    SetViewportOrgEx(mDC, -inLeft, -inTop, nullptr);
    return 0;
}

void BFBridgePicture::CopyTo(HDC inDC, int inX, int inY) const
{
    if (mBits == nullptr || inDC == nullptr)
        return;
    BITMAPINFO info;
    Describe(&info);
    SetDIBitsToDevice(inDC, inX, inY, mWidth, mHeight, 0, 0, 0, mHeight, mBits, &info, DIB_RGB_COLORS);
}
