// The scene window: reads the show afresh at every creation, decodes the
// pictures of the first view into the picture slots, turns them into
// textures and display lists on its own OpenGL surface, and draws a frame
// on every paint.

#include "saver/scene/SceneWindow.h"

#include <GL/gl.h>

#include <array>

#include "saver/jukebox/Jukebox.h"
#include "saver/picture/BitmapFile.h"
#include "saver/scene/FrameDrawing.h"
#include "saver/scene/GlSurface.h"
#include "saver/scene/Motion.h"
#include "saver/scene/PictureLoads.h"
#include "saver/scene/PrepareTexture.h"
#include "saver/scene/ShapeBuilder.h"
#include "saver/scene/TimingLog.h"
#include "saver/show/GalleryRefill.h"
#include "saver/show/PictureSequencing.h"
#include "saver/show/ShowFile.h"
#include "saver/show/ShowFolder.h"
#include "saver/win32/Guards.h"

namespace {

struct SceneState {
    PictureSlot slots[kSlotCount];
    std::uint32_t xAngle = 0, yAngle = 0, zAngle = 0, orbitAngle = 0, orbitTilt = 0;
    std::int32_t galleryPosition = 0;
    UINT_PTR motionTimerResult = 0;
    PseudoRandom random;

    ShowSettings settings;
    ShowMode mode = ShowMode::Unknown;
    int pictureCount = 0;  // the gallery's, cut to what the order holds
    PictureOrder order{};

    char showFilePath[kPathSize] = {};
    HGLRC renderingContext = nullptr;
    HPALETTE scenePalette = nullptr;
};

SceneState g_scene;

void StartMotionTimer(HWND hwnd) {
    g_scene.motionTimerResult = SetTimer(hwnd, kMotionTimer, MotionPeriod(g_scene.settings.slowMotion != 0), nullptr);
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

void InitialiseScene() {
    g_scene = SceneState{};
    g_scene.random.Seed(GetTickCount());
    g_scene.orbitTilt = static_cast<std::uint32_t>(g_scene.random.Next() % 360);
}

// The show-file half: settings, name, the gallery's order; the pictures of
// the first view start decoding. False refuses the window.
bool ReadShow(HWND hwnd, PictureLoads& pictures) {
    if (!BuildShowFilePath(g_scene.showFilePath)) return false;
    ShowFile file(g_scene.showFilePath);
    if (!file.IsOpen()) return false;

    const ShowHead head = ReadShowHead(file);
    g_scene.settings = head.settings;
    g_scene.mode = ShowModeOf(head.settings.faceCount);
    if (g_scene.mode == ShowMode::Gallery) {
        g_scene.galleryPosition = 0;
        g_scene.pictureCount = GalleryPictureCount(head.settings.pictureCount);
        ReadPictureOrder(file, head.pictureTableOffset, g_scene.pictureCount, g_scene.order);
        if (!head.settings.keepOrder)
            ShufflePictureOrder(g_scene.order, g_scene.pictureCount, head.settings.titleFirst != 0, g_scene.random);
    }
    // Full screen only: a preview stays silent.
    if (!GetParent(GetParent(hwnd))) StartJukebox(hwnd, g_scene.showFilePath, head.name.c_str(), g_scene.random);

    const CreationLoads loads =
        PlanCreationSlots(file, g_scene.mode, head.pictureTableOffset, g_scene.order, g_scene.pictureCount);
    pictures.Start(hwnd, g_scene.showFilePath, loads);
    return true;
}

int CreationSlotCount() { return g_scene.mode == ShowMode::Gallery ? 3 : ShapeFaceCount(g_scene.mode); }

// The OpenGL half, made while the pictures decode. Nothing here refuses the
// window: without a format or a context the frames simply draw nothing.
void CreateSurface(HWND hwnd, PictureLoads& pictures) {
    {
        ScopedGetDC dc(hwnd);
        SetScenePixelFormat(dc.Get());
        g_scene.scenePalette = MakeScenePalette(dc.Get());
        g_scene.renderingContext = wglCreateContext(dc.Get());
        if (g_scene.scenePalette) {
            SelectPalette(dc.Get(), g_scene.scenePalette, FALSE);
            RealizePalette(dc.Get());
        }
        ScopedCurrentContext current(dc.Get(), g_scene.renderingContext);
        LogTiming("rendering context");
        pictures.SurfaceReady(MaxTextureSize(), g_scene.scenePalette);
        pictures.Finish(g_scene.slots);
        LogTiming("pictures loaded");
        PrepareSlotTextures(hwnd, g_scene.slots, CreationSlotCount(), g_scene.scenePalette);
        BuildShapeLists(g_scene.mode, g_scene.slots, g_scene.pictureCount);
        LogTiming("lists built");
    }
    ScopedGetDC dc(hwnd);
    ScopedCurrentContext current(dc.Get(), g_scene.renderingContext);
    ApplyFixedTextureState();
}

LRESULT OnCreate(HWND hwnd) {
    LogTiming("scene window creation");
    InitialiseScene();
    PictureLoads pictures;
    if (!ReadShow(hwnd, pictures)) return -1;
    CreateSurface(hwnd, pictures);
    StartMotionTimer(hwnd);
    return 0;
}

LRESULT OnSize(HWND hwnd, int width, int height) {
    {
        ScopedGetDC dc(hwnd);
        ScopedCurrentContext current(dc.Get(), g_scene.renderingContext);
        SetViewState(width, height);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

FrameInputs CurrentFrame() {
    FrameInputs frame;
    frame.mode = g_scene.mode;
    frame.distanceIndex = g_scene.settings.distanceIndex;
    frame.orbitOn = g_scene.settings.orbitOn != 0;
    frame.extraCopies = g_scene.settings.extraCopies;
    frame.galleryTilt = g_scene.settings.galleryTilt;
    frame.xAngle = g_scene.xAngle;
    frame.yAngle = g_scene.yAngle;
    frame.zAngle = g_scene.zAngle;
    frame.orbitAngle = g_scene.orbitAngle;
    frame.orbitTilt = g_scene.orbitTilt;
    return frame;
}

void DrawFrame(HDC dc) {
    ScopedPalette palette(dc, g_scene.scenePalette, FALSE);
    ScopedCurrentContext current(dc, g_scene.renderingContext);
    DrawScene(CurrentFrame());
    glFlush();
    SwapBuffers(dc);
    LogTiming("frame");
}

LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(hwnd, &paint);
    if (dc) DrawFrame(dc);
    EndPaint(hwnd, &paint);
    return 0;
}

LRESULT RealizeScenePalette(HWND hwnd) {
    UINT changed = 0;
    {
        ScopedGetDC dc(hwnd);
        ScopedPalette palette(dc.Get(), g_scene.scenePalette, FALSE);
        changed = palette.Changed();
        ScopedCurrentContext current(dc.Get(), g_scene.renderingContext);
    }
    if (changed) InvalidateRect(hwnd, nullptr, TRUE);
    return static_cast<LRESULT>(changed);
}

// Frees a slot's packed bitmap and texture image and clears all its fields;
// its texture object has gone with DeleteSlotTextures or the context.
void EmptySlot(PictureSlot& slot) {
    if (slot.bitmap) FreeBitmap(slot.bitmap);
    if (slot.textureSection) DeleteObject(slot.textureSection);
    slot = PictureSlot{};
}

// Each step gets its own device context with the context current on it,
// as every list build and the texture state are handed to the driver.
void ApplyFixedTextureStateOn(HWND hwnd) {
    ScopedGetDC dc(hwnd);
    ScopedCurrentContext current(dc.Get(), g_scene.renderingContext);
    ApplyFixedTextureState();
}

void ShapeTick() {
    g_scene.xAngle = StepShapeAngle(g_scene.xAngle, g_scene.settings.spinXStep);
    g_scene.yAngle = StepShapeAngle(g_scene.yAngle, g_scene.settings.spinYStep);
    g_scene.zAngle = StepShapeAngle(g_scene.zAngle, g_scene.settings.spinZStep);
    g_scene.orbitAngle = StepShapeAngle(g_scene.orbitAngle, g_scene.settings.orbitStep);
}

void LandPage(HWND hwnd) {
    KillTimer(hwnd, kMotionTimer);
    // The first page of the show lands on the resting pages of creation.
    if (g_scene.galleryPosition != 0) {
        {
            ScopedGetDC dc(hwnd);
            ScopedCurrentContext current(dc.Get(), g_scene.renderingContext);
            BuildLandedRestingPages(g_scene.slots);
        }
        ApplyFixedTextureStateOn(hwnd);
    }
    SetTimer(hwnd, kRestTimer, RestPeriod(g_scene.settings.pageDelay), nullptr);
    g_scene.motionTimerResult = 0;
}

void TurnPage(HWND hwnd) {
    const PageTick tick = StepPageAngle(g_scene.yAngle, g_scene.settings.pageStep);
    g_scene.yAngle = tick.yAngle;
    if (tick.landed) LandPage(hwnd);
}

// The pictures in view stay where they are: the landed page's back becomes
// the left page and the right page becomes the new turning page's front.
void Refill(HWND hwnd) {
    LogTiming("refill");
    KillTimer(hwnd, kRestTimer);
    g_scene.yAngle = PageAngleAfterRest(g_scene.settings.pageStep);
    if (g_scene.settings.titleFirst != 0 && g_scene.galleryPosition == 0)
        DropTitlePicture(g_scene.order, g_scene.pictureCount, g_scene.galleryPosition);
    // A gallery with no picture left plans no load: all pages go untextured.
    const CreationLoads loads = PlanRefillSlots(g_scene.order, g_scene.pictureCount, g_scene.galleryPosition);
    // Pictures in view already keep their textures, moved to their new
    // slots; a picture decodes the same every time.
    std::array<std::int32_t, kSlotCount> held{};
    for (int j = 0; j < kSlotCount; ++j)
        if (g_scene.slots[j].textureObject) held[static_cast<std::size_t>(j)] = g_scene.slots[j].pictureOffset;
    const SlotSources sources = ReturningPictures(loads, held);
    PictureSlot kept[kSlotCount];
    for (int k = 0; k < kSlotCount; ++k) {
        const int from = sources[static_cast<std::size_t>(k)];
        if (from < 0) continue;
        kept[k] = g_scene.slots[from];
        g_scene.slots[from].textureObject = 0;
    }
    // The other textures go before the new pictures are decoded, so the two
    // sets are never held at once.
    std::int32_t maxTextureSize = 0;
    {
        ScopedGetDC dc(hwnd);
        ScopedCurrentContext current(dc.Get(), g_scene.renderingContext);
        DeleteSlotTextures(g_scene.slots);
        maxTextureSize = MaxTextureSize();
    }
    for (PictureSlot& slot : g_scene.slots) EmptySlot(slot);
    CreationLoads fresh{};
    for (int k = 0; k < kSlotCount; ++k) {
        if (kept[k].textureObject)
            g_scene.slots[k] = kept[k];
        else
            fresh[static_cast<std::size_t>(k)] = loads[static_cast<std::size_t>(k)];
    }
    PictureLoads pictures;
    pictures.Start(hwnd, g_scene.showFilePath, fresh);
    pictures.SurfaceReady(maxTextureSize, g_scene.scenePalette);
    {
        // Finish uploads each picture as soon as it is ready.
        ScopedGetDC dc(hwnd);
        ScopedCurrentContext current(dc.Get(), g_scene.renderingContext);
        pictures.Finish(g_scene.slots);
        PrepareSlotTextures(hwnd, g_scene.slots, kSlotCount, g_scene.scenePalette);
        BuildGalleryListsAfterRefill(g_scene.slots);
        g_scene.galleryPosition += 2;
    }
    ApplyFixedTextureStateOn(hwnd);
    StartMotionTimer(hwnd);
    LogTiming("refilled");
}

LRESULT OnTimer(HWND hwnd, WPARAM id) {
    if (g_scene.mode != ShowMode::Gallery)
        ShapeTick();
    else if (id != kRestTimer)
        TurnPage(hwnd);
    else
        Refill(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

LRESULT OnDestroy(HWND hwnd) {
    StopJukebox();
    KillTimer(hwnd, g_scene.motionTimerResult != 0 ? kMotionTimer : kRestTimer);
    wglMakeCurrent(nullptr, nullptr);
    if (g_scene.renderingContext) wglDeleteContext(g_scene.renderingContext);
    if (g_scene.scenePalette) DeleteObject(g_scene.scenePalette);
    g_scene.renderingContext = nullptr;
    g_scene.scenePalette = nullptr;
    for (PictureSlot& slot : g_scene.slots) {
        if (slot.bitmap) FreeBitmap(slot.bitmap);
        slot.bitmap = nullptr;
    }
    // The texture objects went with the rendering context.
    for (PictureSlot& slot : g_scene.slots) {
        if (slot.textureSection) DeleteObject(slot.textureSection);
        slot = PictureSlot{};
    }
    return 0;
}

}  // namespace

LRESULT CALLBACK SceneWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate(hwnd);
    case WM_SIZE:
        return OnSize(hwnd, LOWORD(lParam), HIWORD(lParam));
    case WM_PAINT:
        return OnPaint(hwnd);
    case WM_ERASEBKGND:
        return 1;  // every frame covers the whole client area
    case WM_QUERYNEWPALETTE:
        return RealizeScenePalette(hwnd);
    case WM_PALETTECHANGED:
        if (reinterpret_cast<HWND>(wParam) == hwnd) break;
        return RealizeScenePalette(hwnd);
    case MM_MCINOTIFY:
        return OnJukeboxNotify(wParam);
    case WM_TIMER:
        return OnTimer(hwnd, wParam);
    case WM_DESTROY:
        return OnDestroy(hwnd);
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
