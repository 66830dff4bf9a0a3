#pragma once
// Shared pieces of the screen tests: a private folder with the preferences
// file, chat.db fixtures, QML loading and spinner inspection.
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSemaphore>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>
#include <string>
#include <vector>

#include "shell/app_context.h"

namespace vibeloom::apptest {

class AppTestEnvironment {
  public:
    AppTestEnvironment();
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString preferencesFile() const { return path(QStringLiteral("preferences.conf")); }
    // A context on this folder's preferences, reading `databasePath`.
    std::unique_ptr<app::AppContext> makeContext(const QString& databasePath) const;

  private:
    QTemporaryDir dir_;
};

// The user's yes to both language-model features, as after the consent sheets.
void allowLanguageModel(app::AppContext& context);

struct FixtureChat {
    std::string displayName;
    std::vector<std::string> handles;  // participants besides the user
    int messages = 10;
    int fromMe = 0;  // messages the user wrote, after the others
};

// Writes folder/chat.db holding the chats (each with `messages` messages from
// its first participant); returns the file's path.
QString writeChatDatabase(const QString& folder, const std::vector<FixtureChat>& chats);

// `count` group chats named "Group 1"... with four participants each.
std::vector<FixtureChat> groupChats(int count);

// Writes a vCard file; returns its path.
QString writeTextFile(const QString& path, const std::string& text);

// An item from the module's QML file ("list/ContentView.qml": the path under
// app/qml/), with required properties set.
std::unique_ptr<QQuickItem> createQmlItem(QQmlEngine& engine, const QString& fileName,
                                          const QVariantMap& properties);

// Spinners that are on screen and turning.
QList<QQuickItem*> runningSpinners(QQuickItem* root);

// Visible items with a given objectName (the first one, or null).
QQuickItem* findItem(QQuickItem* root, const QString& objectName);

// Every visible text in the tree, for "is this text shown" checks.
QStringList visibleTexts(QQuickItem* root);

// Holds a fake statistic on its worker thread until the test lets it go.
class Latch {
  public:
    void wait() { semaphore_.acquire(); }
    void release() { semaphore_.release(1000); }

  private:
    QSemaphore semaphore_;
};

}  // namespace vibeloom::apptest
