#pragma once
// A ChatThread as a QML value, so navigation links carry the chat itself.
#include <QtQml/qqmlregistration.h>
#include <QMetaType>
#include <QString>

#include "contacts/contact_name_cache.h"
#include "store/chat_thread.h"

namespace vibeloom::app {

class ChatValue {
    Q_GADGET
    QML_VALUE_TYPE(chatThread)
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString displayTitle READ displayTitle CONSTANT)
    Q_PROPERTY(QString chatIdentifier READ chatIdentifier CONSTANT)
    Q_PROPERTY(int messageCount READ messageCount CONSTANT)
    Q_PROPERTY(int participantCount READ participantCount CONSTANT)

  public:
    ChatValue() = default;
    explicit ChatValue(ChatThread thread) : thread_(std::move(thread)) {}

    const ChatThread& thread() const { return thread_; }
    qint64 id() const { return thread_.id; }
    // With the names the cache holds at each call, never waiting for a
    // warm-up: titles are drawn on the UI thread.
    QString title() const {
        return QString::fromStdString(thread_.title(ContactNameCache::shared().current()));
    }
    // The title for the screen: each participant name its own bidirectional run.
    QString displayTitle() const {
        return QString::fromStdString(
            thread_.title(ContactNameCache::shared().current(), text::isolatedName));
    }
    QString chatIdentifier() const { return QString::fromStdString(thread_.chatIdentifier); }
    int messageCount() const { return thread_.messageCount; }
    int participantCount() const { return thread_.participantCount; }

    friend bool operator==(const ChatValue& a, const ChatValue& b) {
        return a.thread_ == b.thread_;
    }

  private:
    ChatThread thread_;
};

}  // namespace vibeloom::app
