// The toolbar's image strips: bitmaps 134, 141 and 142 for 16, 24 and 32 pixels, and the 24-pixel
// strip scaled up for 48 and 64.
#include <stdint.h>

#include <vector>

#include "platform/ScopedWin.h"
#include "process/ProcessState.h"
#include "window/ToolbarInternal.h"

namespace {

constexpr COLORREF kTransparentKey = RGB(0xC0, 0xC0, 0xC0);
constexpr int kLargeStripSource = 24;

int StripResource(int cxcy) {
    switch (cxcy) {
        case 16: return 134;
        case 32: return 142;
        default: return 141;
    }
}

// A 32-bit top-down section of width x height, its pixels in *bits.
HBITMAP CreateSection(int width, int height, uint32_t** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    *bits = static_cast<uint32_t*>(pixels);
    return section;
}

// The strip's pixels as 0xAARRGGBB, top row first.
std::vector<uint32_t> ReadStrip(HBITMAP strip, int* width, int* height) {
    BITMAP shape{};
    GetObjectW(strip, sizeof shape, &shape);
    *width = shape.bmWidth;
    *height = shape.bmHeight;
    std::vector<uint32_t> pixels(static_cast<size_t>(shape.bmWidth) * shape.bmHeight);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shape.bmWidth;
    info.bmiHeader.biHeight = -shape.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ScopedScreenDC screen;
    if (GetDIBits(screen.get(), strip, 0, shape.bmHeight, pixels.data(), &info, DIB_RGB_COLORS) !=
        shape.bmHeight)
        pixels.clear();
    return pixels;
}

// One output pixel of an icon scaled by bilinear interpolation, weighted by alpha so the
// transparent surroundings do not darken the edges.
uint32_t SamplePixel(const std::vector<uint32_t>& source, int sourceWidth, int iconLeft,
                     int size, double x, double y) {
    const double fx = x < 0 ? 0 : (x > size - 1 ? size - 1 : x);
    const double fy = y < 0 ? 0 : (y > size - 1 ? size - 1 : y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const int x1 = x0 + 1 < size ? x0 + 1 : x0, y1 = y0 + 1 < size ? y0 + 1 : y0;
    const double tx = fx - x0, ty = fy - y0;
    double sum[4] = {0, 0, 0, 0};  // alpha-weighted blue, green, red; alpha
    const int xs[2] = {x0, x1}, ys[2] = {y0, y1};
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            const double w = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
            const uint32_t p = source[static_cast<size_t>(ys[j]) * sourceWidth + iconLeft + xs[i]];
            const double a = (p >> 24) / 255.0 * w;
            for (int c = 0; c < 3; ++c) sum[c] += ((p >> (8 * c)) & 0xFF) * a;
            sum[3] += a;
        }
    }
    if (sum[3] < 1.0 / 255) return 0x00C0C0C0;
    uint32_t out = static_cast<uint32_t>(sum[3] * 255 + 0.5) << 24;
    for (int c = 0; c < 3; ++c)
        out |= static_cast<uint32_t>(sum[c] / sum[3] + 0.5) << (8 * c);
    return out;
}

// Pixels left in the transparency colour take the button face, so a toolbar that draws the
// strip without its mask still blends in; not when the face is that colour already.
void RepaintTransparentKey(uint32_t* pixels, size_t count) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    if (face == kTransparentKey) return;
    const uint32_t faceBgr = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
    for (size_t i = 0; i < count; ++i)
        if ((pixels[i] & 0xFFFFFF) == 0xC0C0C0) pixels[i] = (pixels[i] & 0xFF000000) | faceBgr;
}

HBITMAP LoadStrip(int resource) {
    return static_cast<HBITMAP>(LoadImageW(LibraryInstance(), MAKEINTRESOURCEW(resource),
                                           IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// The 24-pixel strip scaled to 18 icons of cxcy × cxcy.
HBITMAP BuildScaledStrip(int cxcy) {
    ScopedGdiObject source(LoadStrip(StripResource(kLargeStripSource)));
    if (!source) return nullptr;
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = ReadStrip(static_cast<HBITMAP>(source.get()), &width, &height);
    if (pixels.empty() || height != kLargeStripSource) return nullptr;
    uint32_t* out = nullptr;
    HBITMAP scaled = CreateSection(cxcy * kToolbarImageCount, cxcy, &out);
    if (!scaled) return nullptr;
    const double step = static_cast<double>(kLargeStripSource) / cxcy;
    for (int icon = 0; icon < kToolbarImageCount; ++icon) {
        for (int y = 0; y < cxcy; ++y) {
            for (int x = 0; x < cxcy; ++x) {
                out[static_cast<size_t>(y) * cxcy * kToolbarImageCount + icon * cxcy + x] =
                    SamplePixel(pixels, width, icon * kLargeStripSource, kLargeStripSource,
                                (x + 0.5) * step - 0.5, (y + 0.5) * step - 0.5);
            }
        }
    }
    GdiFlush();
    RepaintTransparentKey(out, static_cast<size_t>(cxcy) * cxcy * kToolbarImageCount);
    return scaled;
}

// The scaled strip is made once and kept with its size; the other large size replaces it.
HBITMAP ScaledStrip(int cxcy) {
    static ScopedGdiObject strip;
    static int stripSize = 0;
    if (!strip || stripSize != cxcy) {
        strip.reset(BuildScaledStrip(cxcy));
        stripSize = strip ? cxcy : 0;
    }
    return static_cast<HBITMAP>(strip.get());
}

int SizeSlot(int cxcy) {
    switch (cxcy) {
        case 16: return 0;
        case 24: return 1;
        case 32: return 2;
        case 48: return 3;
        case 64: return 4;
        default: return -1;
    }
}

}  // namespace

HIMAGELIST ToolbarImages(int cxcy) {
    static HIMAGELIST lists[5] = {};
    const int slot = SizeSlot(cxcy);
    if (slot < 0) return nullptr;
    if (lists[slot]) return lists[slot];
    ScopedGdiObject loaded;
    HBITMAP strip = nullptr;
    if (cxcy > 32) {
        strip = ScaledStrip(cxcy);
    } else {
        loaded.reset(LoadStrip(StripResource(cxcy)));
        strip = static_cast<HBITMAP>(loaded.get());
    }
    if (!strip) return nullptr;
    HIMAGELIST list = ImageList_Create(cxcy, cxcy, ILC_COLOR32 | ILC_MASK, kToolbarImageCount, 0);
    if (!list) return nullptr;
    if (ImageList_AddMasked(list, strip, kTransparentKey) < 0) {
        ImageList_Destroy(list);
        return nullptr;
    }
    lists[slot] = list;
    return list;
}
