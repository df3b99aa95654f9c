#pragma once

#include "server/UpdateInfo.h"
#include "ui/Dialog.h"

#include <QString>

class AppUpdateService;

// Offers a newer release of the player and follows the update service while the update runs. An
// optional release can be put off; a forced one cannot be dismissed at all (no ×, no "later", no tap
// outside, no Escape). The dialog answers nothing.
class UpdateDialog : public Dialog {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool forced READ isForced CONSTANT)
    Q_PROPERTY(QString releaseLine READ releaseLine CONSTANT)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString currentBuild READ currentBuild CONSTANT)
    Q_PROPERTY(QString newVersion READ newVersion CONSTANT)
    Q_PROPERTY(QString newBuild READ newBuild CONSTANT)
    Q_PROPERTY(bool hasNotes READ hasNotes CONSTANT)
    Q_PROPERTY(QString notes READ notes CONSTANT)
    Q_PROPERTY(bool closeShown READ isCloseShown NOTIFY stateChanged)
    Q_PROPERTY(bool progressShown READ isProgressShown NOTIFY stateChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY stateChanged)
    Q_PROPERTY(QString progressPercentText READ progressPercentText NOTIFY stateChanged)
    Q_PROPERTY(bool progressIndeterminate READ isProgressIndeterminate NOTIFY stateChanged)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY stateChanged)
    Q_PROPERTY(bool errorShown READ isErrorShown NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool buttonsShown READ areButtonsShown NOTIFY stateChanged)
    Q_PROPERTY(bool laterShown READ isLaterShown NOTIFY stateChanged)
    Q_PROPERTY(QString mainButtonText READ mainButtonText NOTIFY stateChanged)
    Q_PROPERTY(QString waitNote READ waitNote CONSTANT)
public:
    static inline const QString kWaitNote =
        QStringLiteral("يرجى الانتظار، سيتم تثبيت الإصدار الجديد تلقائياً دون فقدان الإعدادات.");

    UpdateDialog(UpdateInfo release, AppUpdateService& updates, QObject* parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("screens/UpdateDialogView.qml"));
    }
    [[nodiscard]] bool isDismissible() const override { return !m_release.force; }
    [[nodiscard]] QString title() const override;

    [[nodiscard]] const UpdateInfo& release() const { return m_release; }
    [[nodiscard]] bool isForced() const { return m_release.force; }
    [[nodiscard]] QString releaseLine() const;
    [[nodiscard]] QString currentVersion() const;
    [[nodiscard]] QString currentBuild() const;
    [[nodiscard]] QString newVersion() const;
    [[nodiscard]] QString newBuild() const;
    [[nodiscard]] bool hasNotes() const { return !notes().isEmpty(); }
    [[nodiscard]] QString notes() const { return m_release.releaseNotes.value_or(QString()); }

    [[nodiscard]] bool isCloseShown() const;
    [[nodiscard]] bool isProgressShown() const;
    [[nodiscard]] QString progressText() const;
    [[nodiscard]] QString progressPercentText() const;
    [[nodiscard]] bool isProgressIndeterminate() const;
    [[nodiscard]] double progressFraction() const;
    [[nodiscard]] bool isErrorShown() const;
    [[nodiscard]] QString errorMessage() const;
    [[nodiscard]] bool areButtonsShown() const { return !isProgressShown(); }
    [[nodiscard]] bool isLaterShown() const { return areButtonsShown() && !isForced(); }
    [[nodiscard]] QString mainButtonText() const;
    [[nodiscard]] QString waitNote() const { return kWaitNote; }

    [[nodiscard]] Q_INVOKABLE static double cardWidth(double screenWidth);

    // The main button: hands the release to the install step (which uses the server link of the
    // service's last check). The dialog then only follows the state.
    Q_INVOKABLE void startUpdate();
    // × and "تذكيري لاحقاً": an optional release only, and not while it downloads or installs.
    Q_INVOKABLE void putOff();

signals:
    void stateChanged();

private:
    UpdateInfo m_release;
    AppUpdateService& m_updates;
};
