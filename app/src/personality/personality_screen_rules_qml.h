/*
 * Offers the screen rules to QML as a singleton with no state of its own.
 */
#pragma once
// The personality screens' rules for QML (personality_screen_rules.h).
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace vibeloom::app {

class PersonalityScreenRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    // Same order as personality_screen::Body, checked at compile time in the .cpp file. The names
    // are capitalised because QML requires it of enum values.
    enum Body { Loading, Error, Empty, Content };
    Q_ENUM(Body)

    using QObject::QObject;

    Q_INVOKABLE int bodyFor(bool isLoading, bool hasError, bool isEmpty) const;
    Q_INVOKABLE double traitFill(double value) const;
    Q_INVOKABLE QString stageText(int elapsed) const;
    Q_INVOKABLE QString remainingText(int elapsed) const;
};

}  // namespace vibeloom::app
