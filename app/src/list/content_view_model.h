#pragma once
// The state of ContentView: which face shows (access gate or chat list), the
// chat list with its loading and error state, the search text, and the
// contacts status that titles depend on.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>

#include "contacts/contacts_banner_model.h"
#include "errors/error_kind.h"
#include "list/chat_list_model.h"
#include "list/source_stamp.h"
#include "personality/your_profile_model.h"

namespace vibeloom::app {

class AppContext;

class ContentViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The property type must be complete where moc compiles it.
    Q_MOC_INCLUDE("shell/app_context.h")
    Q_PROPERTY(
        vibeloom::app::AppContext* context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(bool hasMessagesAccess READ hasMessagesAccess NOTIFY hasMessagesAccessChanged)
    Q_PROPERTY(QString databaseProblem READ databaseProblem NOTIFY hasMessagesAccessChanged)
    Q_PROPERTY(int contactsRevision READ contactsRevision NOTIFY contactsRevisionChanged)
    Q_PROPERTY(bool isLoadingChats READ isLoadingChats NOTIFY listStateChanged)
    Q_PROPERTY(QString chatLoadError READ chatLoadError NOTIFY listStateChanged)
    Q_PROPERTY(bool hasChatLoadError READ hasChatLoadError NOTIFY listStateChanged)
    // The load failed only because another program holds the database: the same read may work.
    Q_PROPERTY(bool chatLoadBusy READ chatLoadBusy NOTIFY listStateChanged)
    Q_PROPERTY(bool showEmptyState READ showEmptyState NOTIFY listStateChanged)
    // The empty state is the search's doing: chats were loaded, none matches.
    Q_PROPERTY(bool searchMatchesNothing READ searchMatchesNothing NOTIFY listStateChanged)
    // The list holds the demo chat instead of the user's own.
    Q_PROPERTY(bool showingDemo READ showingDemo NOTIFY listStateChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // Chats of one or two other people listed too; remembered as a preference.
    Q_PROPERTY(bool showSmallerChats READ showSmallerChats WRITE setShowSmallerChats NOTIFY
                   showSmallerChatsChanged)
    Q_PROPERTY(vibeloom::app::ChatListModel* chatList READ chatList CONSTANT)
    // The contacts nudge banner and the toolbar's contacts button.
    Q_PROPERTY(vibeloom::app::ContactsBannerModel* contactsBanner READ contactsBanner CONSTANT)
    // The Your Profile entry and its life-analysis sheet.
    Q_PROPERTY(vibeloom::app::YourProfileModel* yourProfile READ yourProfile CONSTANT)

  public:
    explicit ContentViewModel(QObject* parent = nullptr);

    AppContext* context() const { return context_; }
    // Set once; probes the database and reads the contacts status.
    void setContext(AppContext* context);

    bool hasMessagesAccess() const { return hasMessagesAccess_; }
    // Why the chosen file cannot be read (a folder, not a Messages database), for the gate.
    QString databaseProblem() const { return databaseProblem_; }
    int contactsRevision() const { return contactsRevision_; }
    bool isLoadingChats() const { return isLoadingChats_; }
    QString chatLoadError() const { return chatLoadError_; }
    bool hasChatLoadError() const { return !chatLoadError_.isNull(); }
    bool chatLoadBusy() const { return chatLoadBusy_; }
    // No row passes the filter and nothing is loading or failed.
    bool showEmptyState() const;
    bool searchMatchesNothing() const { return showEmptyState() && !chatList_.chats().empty(); }
    bool showingDemo() const { return showingDemo_; }
    QString searchText() const { return searchText_; }
    void setSearchText(const QString& searchText);
    bool showSmallerChats() const { return showSmallerChats_; }
    void setShowSmallerChats(bool show);
    ChatListModel* chatList() { return &chatList_; }
    YourProfileModel* yourProfile() { return &yourProfile_; }
    ContactsBannerModel* contactsBanner() { return &contactsBanner_; }

    Q_INVOKABLE void recheckAndReload();
    Q_INVOKABLE void loadChatList();
    Q_INVOKABLE void warmContactNames();
    // The Linux way to grant access to a chat.db: the window opens a file chooser.
    Q_INVOKABLE void openFullDiskAccessSettings();
    // The other way in: a local iPhone backup; the window opens a folder chooser.
    Q_INVOKABLE void openBackupChooser();
    Q_INVOKABLE void loadDemo();
    // Leaves the demo: the user's own chats load again.
    Q_INVOKABLE void leaveDemo();

  signals:
    void contextChanged();
    void hasMessagesAccessChanged();
    void contactsRevisionChanged();
    void listStateChanged();
    void searchTextChanged();
    void showSmallerChatsChanged();
    void databaseChooserRequested();
    void backupChooserRequested();

  private:
    enum class ListReload { always, whenSourceChanged };
    void recheck(ListReload reload);
    // The list shown (or being read) may no longer be what its source holds.
    bool listOutdated() const;
    void setHasMessagesAccess(bool value);
    void setLoadState(bool loading, const QString& error);
    void bumpContactsRevision();
    void rebuildChatsWithNames();
    void showLoadedChats(uint64_t generation, std::vector<ChatThread> chats, DisplayNames names);
    void showLoadFailure(uint64_t generation, const QString& error, ErrorKind kind);

    QPointer<AppContext> context_;
    ChatListModel chatList_;
    YourProfileModel yourProfile_;
    ContactsBannerModel contactsBanner_;
    bool hasMessagesAccess_ = false;
    QString databaseProblem_;
    int contactsRevision_ = 0;
    bool isLoadingChats_ = false;
    bool showingDemo_ = false;
    QString chatLoadError_;
    bool chatLoadBusy_ = false;
    QString searchText_;
    bool showSmallerChats_ = false;
    // Only the newest load (or the demo) may set the chats.
    uint64_t loadGeneration_ = 0;
    std::optional<SourceStamp> loadingStamp_;  // of the newest load
    std::optional<SourceStamp> shownStamp_;    // of the chats shown, when a load set them
};

}  // namespace vibeloom::app
