#pragma once
// Making a new folder from the app's own folder chooser.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace vibeloom::app {

class FolderCreation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;

    // Makes `name` inside `parent` (a local file URL). Answers {"folder": the
    // new folder's URL} or {"error": a sentence for the user}; an existing
    // folder of that name is an error, not a success.
    Q_INVOKABLE static QVariantMap create(const QUrl& parent, const QString& name);
};

}  // namespace vibeloom::app
