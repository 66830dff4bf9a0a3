/*
 * Gives the screen tests what they share: contexts on a temporary folder, a chat.db written from a
 * list of chats, QML items created with properties, and searches through the finished item tree.
 * The searches go through one walk over visible items, so a hidden subtree is neither found nor
 * read. Failing to open a text file or create an item ends the program with qFatal, since QVERIFY
 * cannot be used in a function that returns a value.
 */
#include "app_test_support.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QtTest>

#include "shell/database_location.h"
#include "support/chat_db_fixture.h"

namespace vibeloom::apptest {

AppTestEnvironment::AppTestEnvironment() {
    QVERIFY(dir_.isValid());
}

std::unique_ptr<app::AppContext> AppTestEnvironment::makeContext(
    const QString& databasePath) const {
    return std::make_unique<app::AppContext>(preferencesFile(), databasePath);
}

void allowLanguageModel(app::AppContext& context) {
    context.modelConsent()->setProfilesAllowed(true);
    context.modelConsent()->setLifeAnalysisAllowed(true);
}

QString writeChatDatabase(const QString& folder, const std::vector<FixtureChat>& chats) {
    QDir().mkpath(folder);
    testing::ChatDbFixture fixture(app::toFilesystemPath(folder));
    std::map<std::string, int64_t> handleIds;
    // One transaction for all inserts spares SQLite a commit per row; without the COMMIT below
    // they would be rolled back on closing.
    fixture.exec("BEGIN");
    int index = 0;
    for (const FixtureChat& chat : chats) {
        const int64_t chatId = fixture.addChat("chat" + std::to_string(++index), chat.displayName);
        for (const std::string& handle : chat.handles) {
            // A handle used by several chats gets one row: the 0 is a placeholder, replaced just
            // when the handle is new.
            auto [it, added] = handleIds.try_emplace(handle, 0);
            if (added)
                it->second = fixture.addHandle(handle);
            fixture.addParticipant(chatId, it->second);
        }
        // front() needs every chat to have at least one handle.
        fixture.addMessages(chatId, handleIds.at(chat.handles.front()), false, chat.messages);
        for (int i = 0; i < chat.fromMe; ++i)
            fixture.addMessages(chatId, 0, true, 1, "message " + std::to_string(i));
    }
    fixture.exec("COMMIT");
    const QString path = app::fromFilesystemPath(fixture.path());
    fixture.close();
    return path;
}

std::vector<FixtureChat> groupChats(int count) {
    std::vector<FixtureChat> chats;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        // For i = 3 this is "Group 3" with +15550103, +15550203 and so on, and 13 messages, so no
        // two groups have equally many.
        chats.push_back({"Group " + n,
                         {"+1555010" + n, "+1555020" + n, "+1555030" + n, "+1555040" + n},
                         10 + i});
    }
    return chats;
}

QString writeTextFile(const QString& path, const std::string& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}

std::unique_ptr<QQuickItem> createQmlItem(QQmlEngine& engine, const QString& fileName,
                                          const QVariantMap& properties) {
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vibeloom/qml/") + fileName));
    // Qt 6.4 crashes when a broken component is created with initial properties.
    if (!component.isReady())
        qFatal("%s", qPrintable(component.errorString()));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    if (!object)
        qFatal("%s", qPrintable(component.errorString()));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item)
        qFatal("%s is not an item", qPrintable(fileName));
    // The cast pointer is the same object, so ownership is given up here before the new pointer
    // takes it; otherwise it would be deleted twice.
    object.release();
    return std::unique_ptr<QQuickItem>(item);
}

namespace {

// Visits parents before children and stops at a hidden item. The visitor is copied at each level,
// so results have to go through captured references.
template <typename Visit>
void walk(QQuickItem* item, Visit visit) {
    if (!item || !item->isVisible())
        return;
    visit(item);
    for (QQuickItem* child : item->childItems()) walk(child, visit);
}

}  // namespace

QList<QQuickItem*> runningSpinners(QQuickItem* root) {
    QList<QQuickItem*> spinners;
    walk(root, [&](QQuickItem* item) {
        if (item->inherits("QQuickBusyIndicator") && item->property("running").toBool())
            spinners.append(item);
    });
    return spinners;
}

QQuickItem* findItem(QQuickItem* root, const QString& objectName) {
    QQuickItem* found = nullptr;
    // The walk does not stop at a match; the check on `found` keeps the first.
    walk(root, [&](QQuickItem* item) {
        if (!found && item->objectName() == objectName)
            found = item;
    });
    return found;
}

QStringList visibleTexts(QQuickItem* root) {
    QStringList texts;
    walk(root, [&](QQuickItem* item) {
        if (item->inherits("QQuickText"))
            texts.append(item->property("text").toString());
    });
    return texts;
}

}  // namespace vibeloom::apptest
