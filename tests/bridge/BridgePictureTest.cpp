// Device-context output: a DC cannot cross processes, so the bridge's engine draws into a
// shared picture that the plug-in's side copies into the host's DC after each frame.
#include "BridgeFixture.h"

namespace bridge_test {
namespace {

// The reference engine draws; device-context output reaches the host's DC as pixels.
TEST_F(BridgeTest, DeviceContextOutputArrivesAsPixelsInTheHostsDC)
{
    ASSERT_EQ(0, Start(BRIDGED_REFERENCE_ENGINE_DLL));
    BFInstanceRef instance = Create("TARG=\"WMP\" Name=\"Windows Media Player\" Real=1 FS=2 Kybd=0 Mous=1 HAud=1");
    ASSERT_NE(nullptr, instance);

    const int kW = 96, kH = 64, kX = 16, kY = 8;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kX + kW;
    info.bmiHeader.biHeight = -(kY + kH);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(nullptr, bitmap);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const DWORD kUntouched = 0x00123456;
    DWORD* pixels = static_cast<DWORD*>(bits);
    for (int i = 0; i < (kX + kW) * (kY + kH); ++i)
        pixels[i] = kUntouched;

    BFRect rect = {kX, kY, kX + kW, kY + kH};
    mSession.API()->SetPortFcn(instance, dc, &rect, kBFOutput_DC | kBFOutput_Flag1000 | kBFOutput_Flag8000);
    for (int frame = 0; frame < 3; ++frame)
        mSession.API()->RenderFcn(instance, 0, kBFRender_Frame | kBFRender_NoWindow);
    GdiFlush();

    // Inside the rectangle the engine's sky; outside it nothing was touched.
    int drawn = 0;
    for (int y = kY; y < kY + kH; ++y)
        for (int x = kX; x < kX + kW; ++x)
            drawn += pixels[y * (kX + kW) + x] != kUntouched ? 1 : 0;
    EXPECT_EQ(kW * kH, drawn);
    int outside = 0;
    for (int y = 0; y < kY + kH; ++y)
        for (int x = 0; x < kX + kW; ++x)
            if (x < kX || y < kY)
                outside += pixels[y * (kX + kW) + x] != kUntouched ? 1 : 0;
    EXPECT_EQ(0, outside);

    mSession.API()->ReleaseInstanceFcn(instance);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

}  // namespace
}  // namespace bridge_test
