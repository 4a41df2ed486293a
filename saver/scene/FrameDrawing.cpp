/*
 * Draws one frame by stacking modelview transforms and calling display lists. Each frame starts
 * from cleared buffers and the identity matrix; the gallery or the shape path then moves to its
 * viewing distance, places the light, turns the scene and calls its lists.
 */
#include "saver/scene/FrameDrawing.h"

#include <GL/gl.h>

#include "saver/scene/FrameMath.h"
#include "saver/scene/GlState.h"

namespace {

constexpr GLfloat kLightPosition[4] = {0.0f, 0.0f, 10.0f, 1.0f};
constexpr double kOrbitRadius = 7.0;

// OpenGL transforms the position by the modelview matrix current at this call, so where it is
// called decides where the light stands.
void SetLight() { glLightfv(GL_LIGHT0, GL_POSITION, kLightPosition); }

void Spin(const FrameInputs& frame) {
    glRotated(Degrees(frame.xAngle), 1, 0, 0);
    glRotated(Degrees(frame.yAngle), 0, 1, 0);
    glRotated(Degrees(frame.zAngle), 0, 0, 1);
}

void DrawShapes(const FrameInputs& frame) {
    const double d = ShapeDistance(frame.distanceIndex);
    glTranslated(0, 0, d);
    if (frame.orbitOn) {
        glRotated(Degrees(frame.orbitTilt), 0, 0, 1);
        glRotated(Degrees(frame.orbitAngle), 1, 0, 0);
        glTranslated(0, -kOrbitRadius, 0);
    }
    // After the orbit but before the spin: the light travels with the shape without turning with
    // it.
    SetLight();
    Spin(frame);
    glCallList(kShapeList);

    if (frame.extraCopies > 0) {
        // Drops the first shape's transforms, which would otherwise add up; copies orbit even when
        // orbitOn is false.
        glLoadIdentity();
        glTranslated(0, 0, d);
        glRotated(Degrees(frame.orbitTilt), 0, 0, 1);
        glRotated(Degrees(frame.orbitAngle), 0, 1, 0);
        glTranslated(0, 0, -kOrbitRadius);
        SetLight();
        glRotated(180, 0, 1, 0);
        Spin(frame);
        glCallList(kShapeList);
    }
    if (frame.extraCopies > 1) {
        glLoadIdentity();
        glTranslated(0, 0, d);
        glRotated(Degrees(frame.orbitTilt), 0, 0, 1);
        glRotated(Degrees(frame.orbitAngle), 0, 0, 1);
        glTranslated(-kOrbitRadius, 0, 0);
        SetLight();
        glRotated(180, 1, 1, 1);
        Spin(frame);
        glCallList(kShapeList);
    }
}

void DrawGallery(const FrameInputs& frame) {
    glTranslated(0, 0, GalleryDistance(frame.distanceIndex));
    SetLight();
    glRotated(-frame.galleryTilt, 1, 0, 0);
    // Before the turns below, so these pages take the tilt but stay still while the shape turns.
    glCallList(kRestingPagesList);
    glRotated(Degrees(frame.yAngle), 0, 1, 0);
    glRotated(Degrees(frame.zAngle), 0, 0, 1);
    glCallList(kShapeList);
}

}  // namespace

void DrawScene(const FrameInputs& frame) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    if (frame.mode == ShowMode::Gallery)
        DrawGallery(frame);
    else
        DrawShapes(frame);
}
