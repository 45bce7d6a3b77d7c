#pragma once

#include <QSize>

// The main window is maximised when it has grown wider or taller than the screen it is on.
inline bool MaximiseForScreen(const QSize& window, const QSize& screen) {
    return screen.isValid() && (window.width() > screen.width() || window.height() > screen.height());
}
