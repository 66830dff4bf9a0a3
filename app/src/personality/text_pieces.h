#pragma once
// A long text cut into pieces that a list view can lay out one at a time.
#include <QString>
#include <QStringList>

namespace vibeloom::app {

// Consecutive pieces that join back to `text` exactly, each ending after a
// line break where possible and at most about `pieceLength` UTF-16 units
// long; a longer line is cut, never inside a surrogate pair.
QStringList textPieces(const QString& text, qsizetype pieceLength = 2000);

// A copy for display only: each run of right-to-left text within a line (a
// name such as "محمد الحسن") between U+2068 and U+2069, so it neither turns
// the line's direction nor swaps the numbers and words beside it.
QString isolateRightToLeftRuns(const QString& text);

}  // namespace vibeloom::app
