#pragma once
// The detail screen's personality state: the profiles of the chat, whether
// they are being computed, and the pipeline's failure. Loaded in the second
// wave on the utility pool; a result of an earlier load, or for a screen
// that has gone, is dropped.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <cstdint>

#include "shell/section_state.h"

namespace vibeloom::app {

class AppContext;

class PersonalitySectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ChatDetailViewModel")
    Q_PROPERTY(QVariantList personalityProfiles READ personalityProfiles NOTIFY changed)
    Q_PROPERTY(bool loadingPersonality READ loadingPersonality NOTIFY changed)
    Q_PROPERTY(QString personalityError READ personalityError NOTIFY changed)
    Q_PROPERTY(bool hasPersonalityError READ hasPersonalityError NOTIFY changed)
    // The profiles wait for the user's yes to sending (ModelConsent); they
    // start once it is given.
    Q_PROPERTY(bool awaitingConsent READ awaitingConsent NOTIFY changed)

  public:
    explicit PersonalitySectionModel(QObject* parent = nullptr);

    QVariantList personalityProfiles() const { return profiles_.value(); }
    bool loadingPersonality() const { return profiles_.loading(); }
    QString personalityError() const { return profiles_.error(); }
    bool hasPersonalityError() const { return profiles_.hasError(); }
    bool awaitingConsent() const { return awaitingConsent_; }

    // No profiles, no error, loading; drops whatever an earlier load delivers.
    void reset();
    // Starts personalityProfiles(chatId) on the utility pool, or waits for
    // the user's consent and sends nothing.
    void load(AppContext* context, int64_t chatId);
    // Profiles drawn before the contact names changed are computed again.
    void reloadIfNamesChanged(AppContext* context, int64_t chatId);
    // Ends the loading state without a result (the first wave failed).
    void stopLoading();

  signals:
    void changed();

  private:
    void startWhenAllowed();

    QPointer<AppContext> context_;
    int64_t chatId_ = 0;
    bool awaitingConsent_ = false;
    uint64_t generation_ = 0;
    uint64_t namesVersion_ = 0;
    SectionState<QVariantList> profiles_;
};

}  // namespace vibeloom::app
