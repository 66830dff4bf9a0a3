#pragma once
// The desktop's light or dark preference, followed while the app runs. The
// desktop's own way to tell it lives in one file per platform, behind
// watchDesktopColorScheme.
#include <QObject>

#include "platform/color_scheme.h"

namespace vibeloom::app {

class ColorSchemeWatcher : public QObject {
    Q_OBJECT

  public:
    ColorScheme scheme() const { return scheme_; }

  signals:
    void schemeChanged(vibeloom::app::ColorScheme scheme);

  protected:
    ColorSchemeWatcher(ColorScheme initial, QObject* parent);
    // Emits schemeChanged when it differs from the current one.
    void setScheme(ColorScheme scheme);

  private:
    ColorScheme scheme_;
};

// Starts following the desktop's preference; the watcher belongs to parent.
ColorSchemeWatcher* watchDesktopColorScheme(QObject* parent);

}  // namespace vibeloom::app
