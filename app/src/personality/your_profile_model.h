#pragma once
// The chat list's Your Profile entry: whether its sheet is shown, the last
// life analysis, whether one is running, and its failure. Every press starts
// a new analysis on the utility pool; only the newest run's result counts.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <cstdint>

namespace vibeloom::app {

class AppContext;

class YourProfileModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ContentViewModel")
    Q_PROPERTY(bool showingYourProfile READ showingYourProfile WRITE setShowingYourProfile NOTIFY
                   showingYourProfileChanged)
    // The analysis's fields (personality_for_qml.h); empty when there is none.
    Q_PROPERTY(QVariantMap yourAnalysis READ yourAnalysis NOTIFY stateChanged)
    Q_PROPERTY(bool hasAnalysis READ hasAnalysis NOTIFY stateChanged)
    Q_PROPERTY(bool loadingYourProfile READ loadingYourProfile NOTIFY stateChanged)
    Q_PROPERTY(QString yourProfileError READ yourProfileError NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)
    // No analysis runs until the user says yes to sending (ModelConsent).
    Q_PROPERTY(bool awaitingConsent READ awaitingConsent NOTIFY stateChanged)

  public:
    explicit YourProfileModel(QObject* parent = nullptr);

    void setContext(AppContext* context) { context_ = context; }

    bool showingYourProfile() const { return showing_; }
    void setShowingYourProfile(bool showing);
    QVariantMap yourAnalysis() const { return analysis_; }
    bool hasAnalysis() const { return !analysis_.isEmpty(); }
    bool loadingYourProfile() const { return loading_; }
    QString yourProfileError() const { return error_; }
    bool hasError() const { return !error_.isNull(); }
    QString subtitle() const;
    bool awaitingConsent() const { return awaitingConsent_; }

    // Shows the sheet and starts a new analysis.
    Q_INVOKABLE void showYourProfile();
    // Forgets the last analysis and error and starts a new analysis, or,
    // without the user's consent, waits for it and sends nothing.
    Q_INVOKABLE void loadYourProfile();

  signals:
    void showingYourProfileChanged();
    void stateChanged();

  private:
    QPointer<AppContext> context_;
    uint64_t generation_ = 0;
    bool showing_ = false;
    QVariantMap analysis_;
    // True from the start, so the sheet opens in its loading state.
    bool loading_ = true;
    bool awaitingConsent_ = false;
    QString error_;
};

}  // namespace vibeloom::app
