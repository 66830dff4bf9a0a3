#pragma once
// The user's yes to each language-model feature before its first request:
// until it is given, the profiles and the life analysis send nothing. Kept
// as a preference and revocable in the settings dialog.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace vibeloom::app {

class Preferences;

class ModelConsent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppContext")
    Q_PROPERTY(bool profilesAllowed READ profilesAllowed WRITE setProfilesAllowed NOTIFY changed)
    Q_PROPERTY(bool lifeAnalysisAllowed READ lifeAnalysisAllowed WRITE setLifeAnalysisAllowed NOTIFY
                   changed)
    // Where the requests would go, for the consent sheet; empty when no
    // gateway is set up.
    Q_PROPERTY(QString gatewayHost READ gatewayHost CONSTANT)

  public:
    explicit ModelConsent(Preferences* preferences, QObject* parent = nullptr);

    bool profilesAllowed() const;
    void setProfilesAllowed(bool allowed);
    bool lifeAnalysisAllowed() const;
    void setLifeAnalysisAllowed(bool allowed);
    QString gatewayHost() const;

  signals:
    void changed();

  private:
    Preferences* preferences_;
};

}  // namespace vibeloom::app
