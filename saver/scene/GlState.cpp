/*
 * Sets the OpenGL state that frames are drawn under and asks the current context what it supports.
 * The texture part builds on the fixed settings and adds the level-of-detail bias only where the
 * extension is listed; the view part sets projection, viewport, lighting, depth and culling.
 */
#include "saver/scene/GlState.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <cstring>

#include "saver/scene/FrameMath.h"

void ApplyFixedTextureState() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    // Wrap and filters are state of each texture object, set where the slot's
    // object is made (ShapeBuilder); here they would only reach texture 0.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
}

bool GlHasExtension(const char* name) {
    const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    const std::size_t length = std::strlen(name);
    // Only a whole space-delimited word counts: a name that merely begins a longer one is followed
    // by '_' there, so the search moves on.
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

bool GlOffersEdgeClamp() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version) {
        char* end = nullptr;
        // "1.1.0" gives 1 and 1 and falls through to the extensions; "1.2" is enough by itself.
        const long major = std::strtol(version, &end, 10);
        const long minor = end && *end == '.' ? std::strtol(end + 1, nullptr, 10) : 0;
        if (major > 1 || (major == 1 && minor >= 2)) return true;
    }
    return GlHasExtension("GL_EXT_texture_edge_clamp") || GlHasExtension("GL_SGIS_texture_edge_clamp");
}

void ApplyTextureState(bool smooth) {
    ApplyFixedTextureState();
    if (smooth && GlHasExtension("GL_EXT_texture_lod_bias"))
        glTexEnvf(kTextureFilterControl, kTextureLodBias, kSmoothLodBias);
}

void SetViewState(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The farthest shape centre, 32 away plus an orbit of 7, is at 39, within the far plane at 50.
    gluPerspective(55.0, AspectRatio(width, height), 1.0, 50.0);
    glViewport(0, 0, width, height);
    // Modelview stays selected on return, as DrawScene loads its identity without choosing a
    // matrix.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_NORMALIZE);
}
