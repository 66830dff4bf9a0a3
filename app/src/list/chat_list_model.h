#pragma once
// The chat list's rows: the loaded catalogue, filtered by the search text.
// Every change resets the model, so titles are drawn again with its names.
#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QString>
#include <vector>

#include "store/chat_thread.h"

namespace vibeloom::app {

class ChatListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ContentViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    enum Role { ChatRole = Qt::UserRole + 1, TitleRole, ChatIdRole, DisplayTitleRole };

    using QAbstractListModel::QAbstractListModel;

    // The unfiltered catalogue.
    const std::vector<ChatThread>& chats() const { return chats_; }
    // `names` are those the chats were made with.
    void setChats(std::vector<ChatThread> chats, DisplayNames names);
    void setSearchText(const QString& searchText);
    void setScope(ChatListScope scope);
    // Rebuilds the rows from scratch with other names (contactsRevision changed).
    void setNames(DisplayNames names);

    int count() const { return static_cast<int>(visible_.size()); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

  signals:
    void countChanged();

  private:
    void rebuild();

    DisplayNames names_;
    std::vector<ChatThread> chats_;
    std::vector<ChatThread> visible_;
    std::string searchText_;
    ChatListScope scope_ = ChatListScope::groupChats;
};

}  // namespace vibeloom::app
