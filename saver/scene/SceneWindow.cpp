// The scene window: reads the show afresh at every creation, decodes the
// pictures of the first view into the picture slots, turns them into
// textures and display lists on its own OpenGL surface, and draws a frame
// on every paint.

#include "saver/scene/SceneWindow.h"

#include <GL/gl.h>

#include <array>
#include <utility>

#include "saver/jukebox/Jukebox.h"
#include "saver/shell/SaverSettings.h"
#include "saver/picture/BitmapFile.h"
#include "saver/scene/FrameDrawing.h"
#include "saver/scene/GlSurface.h"
#include "saver/scene/Motion.h"
#include "saver/scene/PictureLoads.h"
#include "saver/scene/PictureSlot.h"
#include "saver/scene/PrepareTexture.h"
#include "saver/scene/SceneCore.h"
#include "saver/scene/ShapeBuilder.h"
#include "saver/scene/SmoothTexture.h"
#include "saver/scene/TimingLog.h"
#include "saver/show/GalleryRefill.h"
#include "saver/show/PictureSequencing.h"
#include "saver/show/ShowFile.h"
#include "saver/show/ShowFolder.h"
#include "saver/win32/Guards.h"

namespace {

// Everything one scene window owns, from its creation to its destruction;
// held through the window, so each window has its own.
struct SceneState {
    SceneCore core;
    PictureSlot slots[kSlotCount];
    UINT_PTR motionTimerResult = 0;
    char showFilePath[kPathSize] = {};
    HGLRC renderingContext = nullptr;
    HPALETTE scenePalette = nullptr;
    SceneCreation creation;
    // Smooth unless the show's settings say "Smooth" 0; the most a face can
    // take on this window, and the context's largest texture once it is made.
    TextureMaking making;
};

SceneState& StateOf(HWND hwnd) { return *reinterpret_cast<SceneState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

void StartMotionTimer(HWND hwnd, SceneState& scene) {
    scene.motionTimerResult = SetTimer(hwnd, kMotionTimer, MotionPeriod(scene.core.settings.slowMotion != 0), nullptr);
}

// Selects the scene palette into a context and gives the old one back.
class ScopedPalette {
public:
    ScopedPalette(HDC target, HPALETTE palette, BOOL background) : dc(target) {
        if (palette) {
            previous = SelectPalette(dc, palette, background);
            changed = RealizePalette(dc);
        }
    }
    ~ScopedPalette() {
        if (previous) SelectPalette(dc, previous, TRUE);
    }
    ScopedPalette(const ScopedPalette&) = delete;
    ScopedPalette& operator=(const ScopedPalette&) = delete;
    UINT Changed() const { return changed == GDI_ERROR ? 0 : changed; }

private:
    HDC dc;
    HPALETTE previous = nullptr;
    UINT changed = 0;
};

// Smooth pictures decode no larger than their textures need.
std::int32_t CoverEdge(const SceneState& scene) { return scene.making.smooth ? scene.making.screenEdge : 0; }

// The show-file half: settings, name, the gallery's order; the pictures of
// the first view start decoding. False refuses the window.
bool ReadShow(HWND hwnd, SceneState& scene, PictureLoads& pictures, int width, int height) {
    if (!BuildShowFilePath(scene.showFilePath)) return false;
    ShowFile file(scene.showFilePath);
    if (!file.IsOpen()) return false;

    const ShowHead head = ReadSceneShow(scene.core, file);
    // Full screen only, once: a preview and the other monitors stay silent.
    if (!scene.creation.preview && scene.creation.view == 0)
        StartJukebox(hwnd, scene.showFilePath, head.name.c_str(), scene.core.random);
    StartFromView(scene.core, scene.creation.view);
    scene.making.smooth = ReadSaverSwitch(head.name.c_str(), kSmoothValueName);
    const ShowSettings& settings = scene.core.settings;
    scene.making.screenEdge = ScreenTextureEdge(scene.core.mode, settings.distanceIndex, settings.orbitOn != 0,
                                                settings.extraCopies, width, height);
    pictures.Start(scene.showFilePath, PlanFirstView(scene.core, file, head.pictureTableOffset), CoverEdge(scene));
    return true;
}

// The OpenGL half, made while the pictures decode. Nothing here refuses the
// window: without a format or a context the frames simply draw nothing.
void CreateSurface(HWND hwnd, SceneState& scene, PictureLoads& pictures) {
    {
        ScopedGetDC dc(hwnd);
        SetScenePixelFormat(dc.Get());
        scene.scenePalette = MakeScenePalette(dc.Get());
        scene.renderingContext = wglCreateContext(dc.Get());
        if (scene.scenePalette) {
            SelectPalette(dc.Get(), scene.scenePalette, FALSE);
            RealizePalette(dc.Get());
        }
        ScopedCurrentContext current(dc.Get(), scene.renderingContext);
        LogTiming("rendering context");
        // The palette's stretch belongs to this thread.
        scene.making.maxTextureSize = MaxTextureSize();
        // The scene palette's stretch belongs to the window's thread.
        if (scene.scenePalette) scene.making.smooth = false;
        pictures.SurfaceReady(scene.making, scene.scenePalette == nullptr);
        pictures.Finish(scene.slots);
        LogTiming("pictures loaded");
        PrepareSlotTextures(hwnd, scene.slots, FirstViewSlotCount(scene.core), scene.scenePalette, scene.making);
        BuildShapeLists(scene.core.mode, scene.slots, scene.core.pictureCount);
        LogTiming("lists built");
    }
    ScopedGetDC dc(hwnd);
    ScopedCurrentContext current(dc.Get(), scene.renderingContext);
    ApplyTextureState(scene.making.smooth);
}

LRESULT OnCreate(HWND hwnd, const CREATESTRUCTA& create) {
    LogTiming("scene window creation");
    auto* scene = new SceneState;
    if (const auto* creation = static_cast<const SceneCreation*>(create.lpCreateParams)) scene->creation = *creation;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(scene));
    StartScene(scene->core, GetTickCount());
    PictureLoads pictures;
    if (!ReadShow(hwnd, *scene, pictures, create.cx, create.cy)) return -1;
    CreateSurface(hwnd, *scene, pictures);
    StartMotionTimer(hwnd, *scene);
    return 0;
}

LRESULT OnSize(HWND hwnd, SceneState& scene, int width, int height) {
    {
        ScopedGetDC dc(hwnd);
        ScopedCurrentContext current(dc.Get(), scene.renderingContext);
        SetViewState(width, height);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

void DrawFrame(const SceneState& scene, HDC dc) {
    ScopedPalette palette(dc, scene.scenePalette, FALSE);
    ScopedCurrentContext current(dc, scene.renderingContext);
    DrawScene(CurrentFrame(scene.core));
    glFlush();
    SwapBuffers(dc);
    LogTiming("frame");
}

LRESULT OnPaint(HWND hwnd, const SceneState& scene) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(hwnd, &paint);
    if (dc) DrawFrame(scene, dc);
    EndPaint(hwnd, &paint);
    return 0;
}

LRESULT RealizeScenePalette(HWND hwnd, const SceneState& scene) {
    UINT changed = 0;
    {
        ScopedGetDC dc(hwnd);
        ScopedPalette palette(dc.Get(), scene.scenePalette, FALSE);
        changed = palette.Changed();
        ScopedCurrentContext current(dc.Get(), scene.renderingContext);
    }
    if (changed) InvalidateRect(hwnd, nullptr, TRUE);
    return static_cast<LRESULT>(changed);
}

// Each step gets its own device context with the context current on it,
// as every list build and the texture state are handed to the driver.
void ApplyTextureStateOn(HWND hwnd, const SceneState& scene) {
    ScopedGetDC dc(hwnd);
    ScopedCurrentContext current(dc.Get(), scene.renderingContext);
    ApplyTextureState(scene.making.smooth);
}

void LandPage(HWND hwnd, SceneState& scene) {
    KillTimer(hwnd, kMotionTimer);
    if (LandingRebuildsPages(scene.core)) {
        {
            ScopedGetDC dc(hwnd);
            ScopedCurrentContext current(dc.Get(), scene.renderingContext);
            BuildLandedRestingPages(scene.slots);
        }
        ApplyTextureStateOn(hwnd, scene);
    }
    SetTimer(hwnd, kRestTimer, RestPeriod(scene.core.settings.pageDelay), nullptr);
    scene.motionTimerResult = 0;
}

// The pictures in view stay where they are: the landed page's back becomes
// the left page and the right page becomes the new turning page's front.
void Refill(HWND hwnd, SceneState& scene) {
    LogTiming("refill");
    KillTimer(hwnd, kRestTimer);
    // Pictures in view already keep their textures, moved to their new
    // slots; a picture decodes the same every time.
    std::array<std::int32_t, kSlotCount> held{};
    for (int j = 0; j < kSlotCount; ++j)
        if (scene.slots[j].textureObject) held[static_cast<std::size_t>(j)] = scene.slots[j].pictureOffset;
    const RefillPlan plan = PlanRefill(scene.core, held);
    PictureSlot kept[kSlotCount];
    for (int k = 0; k < kSlotCount; ++k) {
        const int from = plan.keptFrom[static_cast<std::size_t>(k)];
        if (from < 0) continue;
        kept[k] = std::move(scene.slots[from]);
        scene.slots[from] = PictureSlot{};
    }
    // The other textures go before the new pictures are decoded, so the two
    // sets are never held at once.
    std::int32_t maxTextureSize = 0;
    {
        ScopedGetDC dc(hwnd);
        ScopedCurrentContext current(dc.Get(), scene.renderingContext);
        DeleteSlotTextures(scene.slots);
        maxTextureSize = MaxTextureSize();
    }
    for (PictureSlot& slot : scene.slots) EmptySlot(slot);
    CreationLoads fresh{};
    for (int k = 0; k < kSlotCount; ++k) {
        if (kept[k].textureObject)
            scene.slots[k] = std::move(kept[k]);
        else
            fresh[static_cast<std::size_t>(k)] = plan.loads[static_cast<std::size_t>(k)];
    }
    PictureLoads pictures;
    pictures.Start(scene.showFilePath, fresh, CoverEdge(scene));
    scene.making.maxTextureSize = maxTextureSize;
    pictures.SurfaceReady(scene.making, scene.scenePalette == nullptr);
    {
        // Finish uploads each picture as soon as it is ready.
        ScopedGetDC dc(hwnd);
        ScopedCurrentContext current(dc.Get(), scene.renderingContext);
        pictures.Finish(scene.slots);
        PrepareSlotTextures(hwnd, scene.slots, kSlotCount, scene.scenePalette, scene.making);
        BuildGalleryListsAfterRefill(scene.slots);
        FinishRefill(scene.core);
    }
    ApplyTextureStateOn(hwnd, scene);
    StartMotionTimer(hwnd, scene);
    LogTiming("refilled");
}

LRESULT OnTimer(HWND hwnd, SceneState& scene, WPARAM id) {
    if (id == kRestTimer && scene.core.mode == ShowMode::Gallery)
        Refill(hwnd, scene);
    else if (TickScene(scene.core))
        LandPage(hwnd, scene);
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

LRESULT OnDestroy(HWND hwnd, SceneState& scene) {
    // The songs belong to the primary's scene; another monitor's leaves them.
    if (scene.creation.view == 0) StopJukebox();
    KillTimer(hwnd, scene.motionTimerResult != 0 ? kMotionTimer : kRestTimer);
    wglMakeCurrent(nullptr, nullptr);
    if (scene.renderingContext) wglDeleteContext(scene.renderingContext);
    if (scene.scenePalette) DeleteObject(scene.scenePalette);
    scene.renderingContext = nullptr;
    scene.scenePalette = nullptr;
    // The texture objects went with the rendering context.
    for (PictureSlot& slot : scene.slots) EmptySlot(slot);
    return 0;
}

// The window's last message: its state goes with it.
LRESULT OnNcDestroy(HWND hwnd) {
    delete reinterpret_cast<SceneState*>(SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0));
    return 0;
}

}  // namespace

LRESULT CALLBACK SceneWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return OnCreate(hwnd, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
    if (message == WM_NCDESTROY) {
        OnNcDestroy(hwnd);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    // Before WM_CREATE (and after a refused one) the window has no scene.
    if (!GetWindowLongPtrA(hwnd, GWLP_USERDATA)) return DefWindowProcA(hwnd, message, wParam, lParam);
    SceneState& scene = StateOf(hwnd);
    switch (message) {
    case WM_SIZE:
        return OnSize(hwnd, scene, LOWORD(lParam), HIWORD(lParam));
    case WM_PAINT:
        return OnPaint(hwnd, scene);
    case WM_ERASEBKGND:
        return 1;  // every frame covers the whole client area
    case WM_QUERYNEWPALETTE:
        return RealizeScenePalette(hwnd, scene);
    case WM_PALETTECHANGED:
        if (reinterpret_cast<HWND>(wParam) == hwnd) break;
        return RealizeScenePalette(hwnd, scene);
    case MM_MCINOTIFY:
        return OnJukeboxNotify(wParam);
    case WM_TIMER:
        return OnTimer(hwnd, scene, wParam);
    case WM_DESTROY:
        return OnDestroy(hwnd, scene);
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
