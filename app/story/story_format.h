#pragma once
// Number, date and text formatting for the story pages, in the locale of the
// environment (LC_ALL, then LC_NUMERIC / LC_TIME, then LANG).
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace vibeloom::app {

class StoryFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    using QObject::QObject;

    // 1234567 -> "1,234,567" (the locale's grouping).
    Q_INVOKABLE static QString groupedInteger(double value);
    // 0.125 -> "13": whole percent, halves away from zero.
    Q_INVOKABLE static QString percent(double share);
    // "%.2f".
    Q_INVOKABLE static QString ratio(double value);
    // A name as its own bidirectional run (U+2068 … U+2069), so a
    // right-to-left name keeps its place in a left-to-right page.
    Q_INVOKABLE static QString isolated(const QString& name);
    // Today's date, abbreviated, no time: "Dec 16, 2026" in en_US.
    Q_INVOKABLE static QString today();
    // Plain text as rich-text markup in which emoji sequences that carry
    // U+FE0F are set in the colour emoji font: Qt 6.4 ignores the selector,
    // and the UI font has a black ‼ of its own.
    Q_INVOKABLE static QString markup(const QString& plainText);
    // Whether plainText holds such a sequence whose character the UI font
    // has (e.g. ‼️, but not ❤️): only then is the slower rich text needed.
    Q_INVOKABLE static bool needsEmojiMarkup(const QString& plainText);
};

// The locale a category of the environment names; "C"/"POSIX" or nothing
// give en_US. category is "LC_NUMERIC" or "LC_TIME".
QString environmentLocaleName(const char* category);

}  // namespace vibeloom::app
