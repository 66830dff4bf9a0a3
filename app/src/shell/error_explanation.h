#pragma once
// Sentences for the low-level failures a user meets (SQLite's, the desktop
// tools'), so a screen can say what happened and what to do, with the
// technical text kept below for anyone who needs it. This only rewords the
// libraries' own terse texts; what a screen offers for a failure follows its
// ErrorKind.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace vibeloom::app {

struct ExplainedError {
    QString summary;  // what the user reads first; the raw text when nothing better is known
    QString detail;   // the raw text when summary replaces it, else empty
};

ExplainedError explainError(const QString& raw);

// explainError for QML.
class ErrorText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;

    Q_INVOKABLE QString summary(const QString& raw) const { return explainError(raw).summary; }
    Q_INVOKABLE QString detail(const QString& raw) const { return explainError(raw).detail; }
};

}  // namespace vibeloom::app
