#pragma once

#include <QDialog>
#include <QLocale>
#include <QPointer>
#include <memory>
#include <optional>

#include "MessagePresenter.h"
#include "RuleSet.h"
#include "Survey.h"
#include "SurveyEvaluation.h"
#include "WindowEnvironment.h"

class CDriver;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class SeriesPicture;

namespace LumoraEvaluation {

// The evaluation window: the rule set, colour, surface and an own limit to choose, the series table, the
// chart and the map of the selected series, and the PDF report. It reads the instrument's database as it
// opens. The decisions live in EvaluationWindowRules and the evaluation core; this window shows them.
class frmMain : public QDialog {
    Q_OBJECT

public:
    explicit frmMain(const WindowEnvironment& environment, QWidget* parent = nullptr);
    ~frmMain() override;

    // Reads the database of the driver's instrument and shows the window modally until it is closed.
    void ShowDialog(CDriver* objDriver);

    const Survey& survey() const { return mSurvey; }
    const SurveyEvaluation& evaluation() const { return mEvaluation; }
    bool reading() const { return mReading; }
    // The database was read whole and evaluated.
    bool databaseRead() const { return mRead; }

public slots:
    void reject() override;

private:
    void buildWindow();
    void setCaptions();
    void readDatabase();
    void ruleSetChosen(int index);
    bool useRuleSet(const QString& idOrFile);
    void evaluate();
    void fillTable();
    void showSelectedSeries();
    void updateControls();
    // The file chosen through the window's file chooser; empty when none was.
    QString chooseFile(int title, const QString& proposed, int filter) const;
    void saveReport();
    void saveGisFile();
    void driverError(qint32 number, const QString& description, const QString& function);
    void showMessage(int number, const QString& text, MessageIcon icon);
    MessagePresenter& presenter();

    WindowEnvironment mEnvironment;
    std::unique_ptr<MessagePresenter> mOwnPresenter;
    QPointer<CDriver> mclsDriver;
    int mLanguage;
    QLocale mLocale;
    Survey mSurvey;
    std::optional<RuleSet> mRules;
    SurveyEvaluation mEvaluation;
    int mRuleIndex = 0;  // the rule-set list's entry in use, to return to when another file fails
    bool mReading = false;
    bool mRead = false;
    bool mStopReading = false;
    bool mCloseAfterReading = false;
    QString mDriverError;
    QString mReportFolder;

    QLabel* lblRuleSet;
    QComboBox* cboRuleSet;
    QLabel* lblSource;
    QLabel* lblColour;
    QComboBox* cboColour;
    QLabel* lblSurface;
    QComboBox* cboSurface;
    QCheckBox* chkOwnLimit;
    QDoubleSpinBox* txtLimit;
    QLabel* lblSeries;
    QTableWidget* grdSeries;
    SeriesPicture* picChart;
    SeriesPicture* picMap;
    QProgressBar* pbrRead;
    QLabel* lblStatus;
    QPushButton* cmdSaveReport;
    QPushButton* cmdSaveGis;
    QPushButton* cmdClose;
};

}  // namespace LumoraEvaluation
