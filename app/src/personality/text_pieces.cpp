#include "personality/text_pieces.h"

namespace vibeloom::app {

QStringList textPieces(const QString& text, qsizetype pieceLength) {
    QStringList pieces;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = std::min(text.size(), start + pieceLength);
        if (end < text.size()) {
            const qsizetype lineEnd = text.lastIndexOf(QLatin1Char('\n'), end - 1);
            if (lineEnd >= start) {
                end = lineEnd + 1;
            } else if (text.at(end - 1).isHighSurrogate()) {
                // Keep the pair together: back off, or take it whole when it is all there is.
                end += end - 1 > start ? -1 : 1;
            }
        }
        pieces.append(text.mid(start, end - start));
        start = end;
    }
    return pieces;
}

}  // namespace vibeloom::app
