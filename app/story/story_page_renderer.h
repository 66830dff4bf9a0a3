#pragma once
// Draws story pages offscreen and encodes them as PNG. Needs a
// QGuiApplication and must run on its thread; works with no display at all
// (offscreen platform, software scene graph).
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <memory>

#include "storypack/story_page_plan.h"

namespace vibeloom::app {

using storypack::StoryPage;

// One offscreen window, reused page after page (building the QML engine is
// the slow part, so a pack keeps one renderer).
class StoryPageRenderer {
  public:
    explicit StoryPageRenderer(QSize storySize);
    ~StoryPageRenderer();
    StoryPageRenderer(const StoryPageRenderer&) = delete;
    StoryPageRenderer& operator=(const StoryPageRenderer&) = delete;

    // Creates the page's view with its inputs and lays it out. Throws
    // DomainError(9001, "Failed to render image") when the view cannot be made.
    void layOut(const StoryPage& page);
    // Draws the page laid out last at exactly storySize, scale 1. Throws
    // DomainError(9001, "Failed to render image").
    QImage render();

  private:
    struct Scene;
    std::unique_ptr<Scene> scene_;
};

// Call before the QGuiApplication exists: pages are drawn by the software
// scene graph (Qt chooses the scene graph once per process).
void useSoftwareSceneGraph();

// PNG with default settings. Throws DomainError(9002, "Failed to encode PNG").
// Safe on any thread.
QByteArray encodePNG(const QImage& image);

// A page laid out, drawn and encoded by a renderer of its own. Throws
// DomainError 9001 or 9002.
QByteArray renderPagePNG(const StoryPage& page, QSize storySize);

}  // namespace vibeloom::app
