#pragma once

#include <QPointer>
#include <memory>

#include "CAppConfig.h"
#include "WizardEnvironment.h"
#include "WizardFrame.h"
#include "WizardRules.h"

class CDriver;
class CFlashBootLoader;
class Firmware;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

namespace LumoraFirmwareUpdate {

class FirmwareFileChooser;
class StepList;

// The firmware update wizard: the instrument's firmware, the choice of a file (from the firmware folder, the
// operator or the update service), its check, the download with its steps, and the end. The decisions live
// in WizardRules and FirmwareSearch; this window shows them.
class frmMain : public WizardFrame {
    Q_OBJECT

public:
    explicit frmMain(const WizardEnvironment& environment, QWidget* parent = nullptr);
    ~frmMain() override;

    // Shows the wizard modally for the driver and returns once it is unloaded.
    void ShowDialog(CDriver* DriverObject);
    // The same without waiting: the window is shown and the caller's event loop runs it (tests, screenshots).
    void ShowNonModal(CDriver* DriverObject);

    const CAppConfig& config() const { return mConfig; }
    bool unloaded() const { return mUnloaded; }

signals:
    // Each page as it is entered (tests, screenshots).
    void PageChanged(int page);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void prepare(CDriver* DriverObject);
    void buildWindow();
    QWidget* buildFirmwarePage();
    QWidget* buildSearchPage();
    QWidget* buildSelectionPage();
    QWidget* buildFilePage();
    QWidget* buildFileInfoPage();
    QWidget* buildInternetPage();
    QWidget* buildCheckbackPage();
    QWidget* buildDownloadPage();
    QWidget* buildFinishedPage();
    QWidget* buildErrorPage();
    void setAccessibleNames();

    void cmdBack_Click() override;
    void cmdForward_Click() override;
    void cmdClose_Click() override;
    void cmdSearchUpdate_Click();
    void showPage(int page);
    void updateNavigation();
    void enterPage();
    void fileNameChanged();
    void searchFirmwareFolder();
    void checkSelectedFile();
    void showErrorPage();
    void downloadStatus(qint32 status, qint16 progress, qint32 error);
    void componentError(qint32 number, const QString& description, const QString& function);
    void internetResult(const QString& text, bool found = false);
    void pause(int ms);
    void unload();
    FirmwareSource source() const;
    bool driverOk() const;
    QString text(int number) const;

    WizardEnvironment mEnvironment;
    CAppConfig mConfig;
    QPointer<CDriver> mclsDriver;
    std::shared_ptr<CFlashBootLoader> mclsFBL;
    std::shared_ptr<Firmware> mclsFirmwareUpdate;
    qint32 mLastErrorNumber = 0;
    QString mLastErrorDescription;
    int mLastStatusLine = -1;
    int mLanguage;
    bool mFirmwareAvailable = true;
    bool mUnloaded = false;
    bool mDownloading = false;

    QLabel* lblLongVersion;
    QLabel* lblShortVersion;
    QLabel* lblSerialNumber;
    QLabel* lblBootLoader;
    QProgressBar* aniSearch;
    QLabel* lblSearchResult;
    QLabel* lblFoundFile;
    QLabel* lblQuestion;
    QRadioButton* optExisting;
    QRadioButton* optOtherFile;
    QRadioButton* optInternet;
    QLabel* lblChooseFile;
    FirmwareFileChooser* ctlFileChooser;
    QLabel* lblFileInfoHeading;
    QWidget* fraFileInfo;
    QLabel* lblFile;
    QLabel* lblSize;
    QLabel* lblDate;
    QLabel* lblTime;
    QLabel* lblVersion;
    QLabel* lblFileVersion;
    QPushButton* cmdSearchUpdate;
    StepList* lstInternetSteps;
    QProgressBar* pbrInternet;
    QLabel* lblInternetResult;
    QLabel* lblReplaceLong;
    QLabel* lblReplaceShort;
    QLabel* lblNewVersion;
    QLabel* imgDowngrade;
    QLabel* lblDowngrade;
    StepList* lstDownloadSteps;
    QProgressBar* pbrDownload;
    QLabel* lblErrorDescription;
};

}  // namespace LumoraFirmwareUpdate
