/*
 * Holds the whole catalogue beside the filtered copy that views see, and passes each change
 * through rebuild(), which filters again and resets the model. Titles are not kept as strings
 * here: data() makes them from names_ when a view asks, so views learn of new names through the
 * reset.
 */
#include "list/chat_list_model.h"

#include "list/chat_value.h"

namespace vibeloom::app {

void ChatListModel::setChats(std::vector<ChatThread> chats, DisplayNames names) {
    chats_ = std::move(chats);
    names_ = std::move(names);
    rebuild();
}

void ChatListModel::setNames(DisplayNames names) {
    names_ = std::move(names);
    rebuild();
}

void ChatListModel::setSearchText(const QString& searchText) {
    std::string text = searchText.toStdString();
    if (text == searchText_)
        return;
    searchText_ = std::move(text);
    rebuild();
}

void ChatListModel::setScope(ChatListScope scope) {
    if (scope == scope_)
        return;
    scope_ = scope;
    rebuild();
}

void ChatListModel::rebuild() {
    // count() reads visible_, so the old value is taken before the filter replaces it. Going from
    // 12 rows to 12 other rows resets the model but sends no countChanged.
    const int before = count();
    beginResetModel();
    visible_ = filterChats(chats_, searchText_, names_, scope_);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

int ChatListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a row, being a valid parent, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant ChatListModel::data(const QModelIndex& index, int role) const {
    // Turns away indexes out of range or from another model, which keeps the access to visible_ in
    // bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatThread& chat = visible_[static_cast<size_t>(index.row())];
    switch (role) {
        case ChatRole:
            return QVariant::fromValue(ChatValue(chat));
        case TitleRole:
        case Qt::DisplayRole:
            return QString::fromStdString(chat.title(names_));
        case ChatIdRole:
            return QVariant::fromValue<qint64>(chat.id);
        case DisplayTitleRole:
            return QString::fromStdString(chat.title(names_, text::isolatedName));
        default:
            return {};
    }
}

QHash<int, QByteArray> ChatListModel::roleNames() const {
    return {{ChatRole, "chat"},
            {TitleRole, "title"},
            {ChatIdRole, "chatId"},
            {DisplayTitleRole, "displayTitle"}};
}

}  // namespace vibeloom::app
