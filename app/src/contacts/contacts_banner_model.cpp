/*
 * Derives the contacts banner and the toolbar button from its own copy of the permission status,
 * the snooze deadline and the current time. The copy is taken in setContext and refreshed only by
 * readContactsStatus, so the owner decides when a changed permission shows. Requests go to
 * ContactsAccess and do not alter the copy themselves.
 */
#include "contacts/contacts_banner_model.h"

#include "contacts/contacts_nudge.h"
#include "platform/preferences.h"
#include "shell/app_context.h"

namespace vibeloom::app {

ContactsBannerModel::ContactsBannerModel(QObject* parent) : QObject(parent) {}

void ContactsBannerModel::setContext(AppContext* context) {
    // The first context stays for good; later calls are ignored, which also keeps the connection
    // below from being made twice.
    if (context_ || !context)
        return;
    context_ = context;
    contactsStatus_ = context->contacts()->status();
    connect(context->preferences(), &Preferences::contactsNudgeDismissedUntilEpochChanged, this,
            &ContactsBannerModel::contactsNudgeChanged);
    emit contactsStatusChanged();
    emit contactsNudgeChanged();
}

// Returns true only when the status differs from the copy. The nudge depends on the status, so
// both signals are sent.
bool ContactsBannerModel::readContactsStatus() {
    if (!context_)
        return false;
    const ContactsAccess::Status status = context_->contacts()->status();
    if (status == contactsStatus_)
        return false;
    contactsStatus_ = status;
    emit contactsStatusChanged();
    emit contactsNudgeChanged();
    return true;
}

// The passing of time sends no signal, so this makes bindings compare the snooze deadline with the
// clock again.
void ContactsBannerModel::recheckNudge() {
    emit contactsNudgeChanged();
}

bool ContactsBannerModel::shouldShowContactsNudge() const {
    if (!context_)
        return false;
    return contacts_nudge::isVisible(context_->preferences()->contactsNudgeDismissedUntilEpoch(),
                                     context_->now(), contactsStatus_);
}

QString ContactsBannerModel::contactsButtonTooltip() const {
    return contacts_nudge::toolbarTooltip(contactsStatus_);
}

bool ContactsBannerModel::contactsButtonEnabled() const {
    return contactsStatus_ != ContactsAccess::Authorized;
}

void ContactsBannerModel::snoozeContactsNudge() {
    if (!context_)
        return;
    // Stores the moment the snooze ends, not its length. The preference's own change signal then
    // updates the banner, so nothing is emitted here.
    context_->preferences()->setContactsNudgeDismissedUntilEpoch(context_->now() +
                                                                 contacts_nudge::kSnoozeSeconds);
}

void ContactsBannerModel::requestContactsAccess() {
    // The answer comes back through ContactsAccess::accessAnswered, which each screen follows.
    if (context_)
        context_->contacts()->requestAccess();
}

void ContactsBannerModel::handleContactsButton() {
    // Decided from the copy, while requestAccess looks at the live status: if the user has
    // answered in the meantime, no second prompt appears and the answer is simply announced.
    switch (contacts_nudge::buttonAction(contactsStatus_)) {
        case contacts_nudge::ButtonAction::RequestAccess:
            requestContactsAccess();
            break;
        case contacts_nudge::ButtonAction::Nothing:
            break;
        case contacts_nudge::ButtonAction::OpenSettings:
            openContactsPrivacySettings();
            break;
    }
}

void ContactsBannerModel::openContactsPrivacySettings() {
    if (context_)
        context_->contacts()->openSettings();
}

}  // namespace vibeloom::app
