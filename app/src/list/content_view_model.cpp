/*
 * Decides when the chat list is read and what the window shows meanwhile. Signals from the context
 * lead to recheck(), which reads access and contacts status again and starts loadChatList() when
 * needed; the read runs on a pool and its outcome goes to showLoadedChats() or showLoadFailure().
 * A generation number lets only the newest load, or the demo, set the result, and source stamps
 * tell whether the list shown still matches its database. Contact names warm up separately, after
 * which the titles are rebuilt without another database read.
 */
#include "list/content_view_model.h"

#include "contacts/contact_name_cache.h"
#include "demo/demo_data.h"
#include "shell/app_context.h"
#include "shell/background_task.h"
#include "shell/section_state.h"
#include "store/chat_repository.h"
#include "store/demo_chat_thread.h"
#include "store/messages_store.h"

namespace vibeloom::app {
namespace {

constexpr int32_t kChatLimit = 200;

}  // namespace

// showEmptyState depends on the number of visible rows, so a change of count is passed on as a
// change of list state.
ContentViewModel::ContentViewModel(QObject* parent) : QObject(parent), chatList_(this) {
    connect(&chatList_, &ChatListModel::countChanged, this, &ContentViewModel::listStateChanged);
}

// A null context or a second call does nothing, so the signals are connected once. The fields are
// filled from the context before the signals at the end go out, so their handlers read the new
// values. No list load is started here.
void ContentViewModel::setContext(AppContext* context) {
    if (context_ || !context)
        return;
    context_ = context;
    yourProfile_.setContext(context);
    hasMessagesAccess_ = context->database()->canRead();
    databaseProblem_ = context->database()->problem();
    contactsBanner_.setContext(context);
    showSmallerChats_ = context->preferences()->showSmallerChats();
    chatList_.setScope(showSmallerChats_ ? ChatListScope::everyChat : ChatListScope::groupChats);

    auto recheckAll = [this] { recheckAndReload(); };
    // Coming back to the window (often by clicking a chat) re-checks access
    // and contacts, but reads the list again only when its source changed:
    // a reload would compete with the chat being opened for nothing.
    connect(context, &AppContext::applicationActivated, this,
            [this] { recheck(ListReload::whenSourceChanged); });
    connect(context->contacts(), &ContactsAccess::accessAnswered, this, recheckAll);
    connect(context->contacts(), &ContactsAccess::returnedFromSettings, this, recheckAll);
    connect(context->database(), &DatabaseLocation::sourceChanged, this, recheckAll);
    // Also warm-ups started elsewhere (the detail screen, a lookup on a worker).
    connect(context, &AppContext::contactNamesChanged, this,
            &ContentViewModel::rebuildChatsWithNames);
    emit contextChanged();
    emit hasMessagesAccessChanged();
    emit showSmallerChatsChanged();
}

bool ContentViewModel::showEmptyState() const {
    return chatList_.count() == 0 && !isLoadingChats_ && !hasChatLoadError();
}

void ContentViewModel::setSearchText(const QString& searchText) {
    if (searchText == searchText_)
        return;
    searchText_ = searchText;
    chatList_.setSearchText(searchText);
    emit searchTextChanged();
    emit listStateChanged();  // whether the search alone hides every chat
}

void ContentViewModel::setShowSmallerChats(bool show) {
    if (show == showSmallerChats_)
        return;
    showSmallerChats_ = show;
    chatList_.setScope(show ? ChatListScope::everyChat : ChatListScope::groupChats);
    // Without a context the choice holds for this object only, and setContext() later replaces it
    // with the stored preference.
    if (context_)
        context_->preferences()->setShowSmallerChats(show);
    emit showSmallerChatsChanged();
}

void ContentViewModel::recheckAndReload() {
    recheck(ListReload::always);
}

void ContentViewModel::recheck(ListReload reload) {
    if (!context_)
        return;
    // Read before the next line overwrites it: gaining access must load the list even when only a
    // changed source would otherwise do so.
    const bool hadAccess = hasMessagesAccess_;
    setHasMessagesAccess(context_->database()->canRead());
    // Compared apart from access, since the reason can change while access stays false. Both
    // properties share one notify signal.
    if (const QString problem = context_->database()->problem(); problem != databaseProblem_) {
        databaseProblem_ = problem;
        emit hasMessagesAccessChanged();
    }
    // The cached names are dropped before the warm-up below, so that it does not settle for names
    // from the earlier status.
    if (contactsBanner_.readContactsStatus()) {
        ContactNameCache::shared().invalidate();
        bumpContactsRevision();
    }
    warmContactNames();
    if (hasMessagesAccess_ && (reload == ListReload::always || !hadAccess || listOutdated()))
        loadChatList();
    contactsBanner_.recheckNudge();  // the clock moved on since the last check
}

void ContentViewModel::loadChatList() {
    if (!context_)
        return;
    setLoadState(true, QString());
    // Marks earlier loads as stale. With loads 4 and 5 both running, the result of 4 is ignored
    // whichever finishes first.
    const uint64_t generation = ++loadGeneration_;
    const auto database = context_->database()->source();
    // Taken before the read: a change while it runs makes the next check read again.
    loadingStamp_ = SourceStamp::of(database);
    // The work captures only the database source and touches no member, as it runs on a pool
    // thread. It returns the names together with the chats, so the model draws titles with the
    // very names the chats were made with.
    runInBackground(
        context_->pools().userInitiated(), this,
        [database] {
            DisplayNames names = ContactNameCache::shared().snapshot();
            std::vector<ChatThread> chats = ChatRepository::loadChats(kChatLimit, names, database);
            return std::make_pair(std::move(chats), std::move(names));
        },
        [this,
         generation](const Outcome<std::pair<std::vector<ChatThread>, DisplayNames>>& outcome) {
            if (outcome.value) {
                showLoadedChats(generation, outcome.value->first, outcome.value->second);
            } else {
                showLoadFailure(generation, outcome.error, outcome.errorKind);
            }
        });
}

void ContentViewModel::showLoadedChats(uint64_t generation, std::vector<ChatThread> chats,
                                       DisplayNames names) {
    // A stale result leaves before touching the loading state, which now belongs to a newer load
    // or to the demo.
    if (generation != loadGeneration_)
        return;
    showingDemo_ = false;
    // The generation check above ensures that loadingStamp_ is this load's own stamp.
    shownStamp_ = loadingStamp_;
    // Set while isLoadingChats_ is still true: the count signal this may send then finds no empty
    // state to show.
    chatList_.setChats(std::move(chats), std::move(names));
    setLoadState(false, QString());
    emit listStateChanged();
    warmContactNames();
}

void ContentViewModel::showLoadFailure(uint64_t generation, const QString& error, ErrorKind kind) {
    if (generation != loadGeneration_)
        return;
    // The previous chats stay, but the next check reads again.
    shownStamp_.reset();
    // Set before setLoadState(), whose signal makes views read it. That call clears the flag only
    // for a null error.
    chatLoadBusy_ = kind == ErrorKind::lockedOrBusy;
    setLoadState(false, failureShown(error));
}

bool ContentViewModel::listOutdated() const {
    const SourceStamp now = SourceStamp::of(context_->database()->source());
    // During a load the comparison is with the source being read, not with the list shown, so
    // returning to the window does not start the same read twice. A missing stamp counts as
    // outdated.
    if (isLoadingChats_)
        return !loadingStamp_ || *loadingStamp_ != now;
    return !shownStamp_ || *shownStamp_ != now;
}

void ContentViewModel::warmContactNames() {
    if (!context_ || contactsBanner_.contactsStatus() != ContactsAccess::Authorized)
        return;
    runInBackground(
        context_->pools().utility(), this,
        [] {
            ContactNameCache::shared().warmIfNeeded();
            // The value carries nothing; the callback ignores the outcome and redraws with
            // whatever names the cache then holds, even after a failed warm-up.
            return true;
        },
        [this](const Outcome<bool>&) { rebuildChatsWithNames(); });
}

// Makes each chat again from its own fields and the current names, including chats the filter
// hides. The new ones are gathered in a separate vector because chats() refers to the very vector
// that setChats() replaces.
void ContentViewModel::rebuildChatsWithNames() {
    const DisplayNames names = ContactNameCache::shared().current();
    std::vector<ChatThread> rebuilt;
    rebuilt.reserve(chatList_.chats().size());
    for (const ChatThread& chat : chatList_.chats()) {
        rebuilt.push_back(makeChatThread(chat.id, chat.chatIdentifier, chat.displayName,
                                         chat.messageCount, chat.participantCount,
                                         chat.participantHandles, names));
    }
    chatList_.setChats(std::move(rebuilt), names);
    bumpContactsRevision();
}

void ContentViewModel::openFullDiskAccessSettings() {
    emit databaseChooserRequested();
}

void ContentViewModel::openBackupChooser() {
    emit backupChooserRequested();
}

void ContentViewModel::loadDemo() {
    ++loadGeneration_;  // a load still running must not replace the demo
    showingDemo_ = true;
    shownStamp_.reset();
    chatList_.setChats({store::demoChatThread()}, DisplayNames());
    // Ends the loading state of a load the demo has overtaken, since its late result returns early
    // and would not do so.
    setLoadState(false, QString());
    // setLoadState() is silent when nothing changes, yet showingDemo has to be announced in that
    // case too.
    emit listStateChanged();
}

void ContentViewModel::leaveDemo() {
    if (!showingDemo_)
        return;
    showingDemo_ = false;
    // The demo's row must not stay while the real chats load (or fail to).
    chatList_.setChats({}, DisplayNames());
    emit listStateChanged();
    // Loads only if the database can be read; otherwise the list stays empty.
    recheckAndReload();
}

void ContentViewModel::setHasMessagesAccess(bool value) {
    if (value == hasMessagesAccess_)
        return;
    hasMessagesAccess_ = value;
    emit hasMessagesAccessChanged();
}

void ContentViewModel::setLoadState(bool loading, const QString& error) {
    // In Qt a null QString equals an empty one, but hasChatLoadError() tells them apart, so going
    // from no error to an empty error text must still count as a change.
    if (loading == isLoadingChats_ && error == chatLoadError_ &&
        error.isNull() == chatLoadError_.isNull())
        return;
    isLoadingChats_ = loading;
    chatLoadError_ = error;
    if (error.isNull())
        chatLoadBusy_ = false;
    emit listStateChanged();
}

void ContentViewModel::bumpContactsRevision() {
    ++contactsRevision_;
    // The model gets its names before the signal, so handlers that read titles see the current
    // ones.
    chatList_.setNames(ContactNameCache::shared().current());
    emit contactsRevisionChanged();
}

}  // namespace vibeloom::app
