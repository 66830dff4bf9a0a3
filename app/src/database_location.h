#pragma once
// Which chat.db the app reads: the --messages-db flag, else the file chosen
// in the access gate (a preference), else ~/Library/Messages/chat.db.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <filesystem>

namespace vibeloom::app {

class Preferences;

class DatabaseLocation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppContext")
    Q_PROPERTY(QString path READ pathText NOTIFY pathChanged)
    Q_PROPERTY(QUrl folderUrl READ folderUrl NOTIFY pathChanged)

public:
    DatabaseLocation(Preferences* preferences, const QString& flagPath, QObject* parent = nullptr);

    // Absolute; every core call gets it as its `database` argument.
    std::filesystem::path path() const { return path_; }
    QString pathText() const;
    // Where the file chooser starts: the database's folder when it exists, else home.
    QUrl folderUrl() const;

    // The gate's file chooser: remembered as a preference and used from now
    // on, also over the flag (the user picked it after the flag's file failed).
    Q_INVOKABLE void choose(const QUrl& file);

    // The store's refusal of a path that exists but cannot be read as a
    // Messages database ("… is a folder, not a Messages database"); empty
    // when it can be read or does not exist (the gate says enough then).
    QString problem() const;

signals:
    void pathChanged();

private:
    Preferences* preferences_;
    std::filesystem::path path_;
};

std::filesystem::path toFilesystemPath(const QString& path);
QString fromFilesystemPath(const std::filesystem::path& path);

}  // namespace vibeloom::app
