#include "shell/scene.h"

#include <span>

#include "effects/blend_surfaces.h"
#include "effects/kit_image.h"
#include "effects/pixel_tables.h"
#include "effects/texture.h"
#include "platform/clock.h"
#include "platform/run_options.h"
#include "shell/config.h"
#include "shell/fps_line.h"
#include "shell/scene_globals.h"
#include "shell/shell_globals.h"

namespace vorlane {
namespace {

constexpr std::int32_t panelSide = 300;
constexpr std::uint32_t panelColour = 1;  // blue 1 of 31: almost black, so the blend darkens
constexpr int panelWeight = 128;          // of 256: half and half
constexpr std::uint16_t blendKey = 0xFFFF;

constexpr std::int32_t warpScreenY = logoBandHeight;
constexpr std::int32_t bottomBandY = warpScreenY + effectAreaHeight;
static_assert(logoBandWidth == screenWidth && bottomBandY + logoBandHeight == screenHeight);

constexpr char topLogoBitmap[] = "102";
constexpr char bottomLogoBitmap[] = "103";
constexpr char fontBitmap[] = "104";
constexpr std::int32_t pageOrigin = 20;

constexpr char textureName[] = "IDB_BITMAP3";
constexpr char trackName[] = "TRACK";
constexpr std::uint32_t openingPauseMs = 1000;

std::span<WarpPoint> WarpGridPoints() {
    return warpGrid ? std::span<WarpPoint>(warpGrid.get(), warpGridPoints) : std::span<WarpPoint>();
}

void Blit(SurfaceBase& source, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    source.BltTo(display, x, y, width, height, 0, 0, width, height);
}

// The logo's place on the screen: centred in the band from bandY down, rounding down; empty
// without a picture.
platform::Rect CentredInBand(const OffscreenSurface& logo, std::int32_t bandY) {
    if (logo.surface == nullptr) return {};
    const std::int32_t x = (logoBandWidth - logo.width) / 2;
    const std::int32_t y = bandY + (logoBandHeight - logo.height) / 2;
    return {x, y, x + logo.width, y + logo.height};
}

}  // namespace

std::unique_ptr<WarpPoint[]> warpGrid;
std::uint32_t warpTimeBase = 0;
platform::Rect blendSourceRect{};
platform::Rect blendDestRect{};
platform::Rect topLogoRect{};
platform::Rect bottomLogoRect{};

bool SetupScene() {
    if (!display.Create(mainWindow, screenWidth, screenHeight, screenBitsPerPixel, false)) return false;
    const platform::Rect screen{0, 0, screenWidth, screenHeight};
    display.SetClipRects({&screen, 1});
    mainWindow->ShowPointer(false);

    platform::Display* directDraw = display.directDraw.get();
    warpSurface.Create(directDraw, screenWidth, effectAreaHeight);
    panelSurface.Create(directDraw, panelSide, panelSide);
    panelSurface.Fill(panelColour);
    // Each logo takes its bitmap's own size, so that any picture up to a band fits.
    topLogoSurface.LoadBitmap(directDraw, topLogoBitmap);
    bottomLogoSurface.LoadBitmap(directDraw, bottomLogoBitmap);
    topLogoRect = CentredInBand(topLogoSurface, 0);
    bottomLogoRect = CentredInBand(bottomLogoSurface, bottomBandY);
    textPager.Create(directDraw, fontBitmap, fontGlyphSide, fontGlyphSide, fontColumns, fontRows, pageOrigin,
                     pageOrigin);

    BuildPixelTables();  // the texture's palette goes through them
    blendSourceRect = {0, 0, panelSide, panelSide};
    blendDestRect = {10, 10, 10 + panelSide, 10 + panelSide};
    warpGrid = std::make_unique<WarpPoint[]>(warpGridPoints);
    warpTimeBase = stopwatch.Elapsed();
    LoadTexture(textureName);

    // On the fixed clock the song is only loaded: whoever moves the clock renders it in step.
    const bool realTime = !platform::CurrentRunOptions().fixedClock;
    if (realTime) musicPlayer.Init(mixingRate);
    musicPlayer.Load(trackName, nullptr);
    if (realTime) musicPlayer.Play();

    platform::SleepMs(openingPauseMs);
    return true;
}

bool RenderFrame() {
    display.Clear();
    warpSurface.Clear();
    panelSurface.Fill(panelColour);

    // Single precision on purpose: the warp's motion is defined by these roundings.
    const std::uint32_t sinceBase = stopwatch.Elapsed() - warpTimeBase;
    const float seconds = static_cast<float>(sinceBase) * 0.001f;
    ComputeWarpGrid(seconds * 0.5f, WarpGridPoints());

    // The grid is drawn with rows screenWidth pixels apart, so only a surface laid out that way
    // may take it.
    std::uint16_t* pixels = warpSurface.Lock();
    if (pixels != nullptr) {
        if (warpSurface.lockPitch == screenWidth * 2) {
            DrawWarpGrid(WarpGridPoints(), pixels, textureImage.palette565.get(),
                         textureImage.pixels.get(), gridColumns, gridRows, screenWidth);
        }
        warpSurface.Unlock();
    }
    BlendSurfaces(panelSurface, warpSurface, blendSourceRect, blendDestRect, panelWeight, blendKey);
    textPager.Step(warpSurface);

    Blit(warpSurface, 0, warpScreenY, screenWidth, effectAreaHeight);
    Blit(topLogoSurface, topLogoRect.left, topLogoRect.top, topLogoRect.Width(), topLogoRect.Height());
    Blit(bottomLogoSurface, bottomLogoRect.left, bottomLogoRect.top, bottomLogoRect.Width(), bottomLogoRect.Height());
    DrawFpsLine();
    display.Present();
    return true;
}

bool ReleaseScene() {
    // The music ends first, before any surface or the display is given up.
    musicPlayer.Stop();
    musicPlayer.Close();
    panelSurface.Release();
    topLogoSurface.Release();
    bottomLogoSurface.Release();
    warpSurface.Release();
    display.Release();
    warpGrid.reset();
    return true;
}

}  // namespace vorlane
