#pragma once
// Draws one story page offscreen and encodes it as PNG. Needs a
// QGuiApplication and must run on its thread; works with no display at all
// (offscreen platform, software scene graph).
#include <QByteArray>
#include <QImage>
#include <QSize>

#include "storypack/story_page_plan.h"

namespace vibeloom::app {

using storypack::StoryPage;

// The page drawn at exactly storySize, scale 1. Throws
// DomainError(9001, "Failed to render image").
QImage renderPageImage(const StoryPage& page, QSize storySize);

// PNG with default settings. Throws DomainError(9002, "Failed to encode PNG").
// Safe on any thread.
QByteArray encodePNG(const QImage& image);

// Both of the above. Throws DomainError 9001 or 9002.
QByteArray renderPagePNG(const StoryPage& page, QSize storySize);

}  // namespace vibeloom::app
