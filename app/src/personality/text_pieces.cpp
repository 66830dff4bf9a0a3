/*
 * Prepares long text for display in two independent ways: textPieces() cuts it without losing a
 * character, and isolateRightToLeftRuns() adds direction marks to a copy. Both work on UTF-16
 * units and keep surrogate pairs whole.
 */
#include "personality/text_pieces.h"

namespace vibeloom::app {

// pieceLength must be at least 1, since the loop advances by the length of each piece.
QStringList textPieces(const QString& text, qsizetype pieceLength) {
    QStringList pieces;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = std::min(text.size(), start + pieceLength);
        if (end < text.size()) {
            // With a length of 4, "ab\ncdef" looks back from index 3, finds the break at 2 and
            // yields "ab\n", then "cdef".
            const qsizetype lineEnd = text.lastIndexOf(QLatin1Char('\n'), end - 1);
            // A break before start belongs to an earlier piece and cannot end this one.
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

namespace {

enum class Strength { RightToLeft, LeftToRight, Other };

Strength strengthAt(const QString& text, qsizetype at, qsizetype& width) {
    char32_t code = text.at(at).unicode();
    width = 1;
    // An unpaired surrogate keeps width 1, so the scan still moves on.
    if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
        width = 2;
    }
    switch (QChar::direction(code)) {
        case QChar::DirR:
        case QChar::DirAL:
            return Strength::RightToLeft;
        case QChar::DirL:
            return Strength::LeftToRight;
        default:
            // Digits, spaces and punctuation land here and neither open nor close a run.
            return Strength::Other;
    }
}

}  // namespace

QString isolateRightToLeftRuns(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    qsizetype runStart = -1;  // where the open run began in `text`
    qsizetype runEnd = -1;    // just past its last right-to-left character
    qsizetype copied = 0;
    auto closeRun = [&] {
        if (runStart < 0)
            return;
        out += text.mid(copied, runStart - copied);
        out += QChar(0x2068);
        out += text.mid(runStart, runEnd - runStart);
        out += QChar(0x2069);
        copied = runEnd;
        runStart = -1;
    };
    for (qsizetype at = 0; at < text.size();) {
        qsizetype width = 1;
        const Strength strength = strengthAt(text, at, width);
        if (strength == Strength::RightToLeft) {
            if (runStart < 0)
                runStart = at;
            // Moves only on right-to-left characters: with R for one, "RR 5 RR x" isolates "RR 5
            // RR" and leaves the space before x outside.
            runEnd = at + width;
        } else if (strength == Strength::LeftToRight || text.at(at) == u'\n') {
            closeRun();
        }
        at += width;
    }
    // A run that reaches the end of the text has met nothing to close it.
    closeRun();
    out += text.mid(copied);
    return out;
}

}  // namespace vibeloom::app
