/*
 * Runs the evaluation window. It reads a survey through the instrument's driver, evaluates it with
 * a chosen rule set and options, and lists one row per series, with a chart and a map of the
 * selected series. It also writes a PDF report or a GIS file. ShowDialog posts readDatabase so the
 * reading starts once the modal loop runs. Every choice goes through evaluate, which rebuilds
 * mEvaluation, the table, the pictures and the control states. While reading, evaluate does
 * nothing, and Close only sets flags that end the window after readSurvey returns.
 */
#include "frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "CDriver.h"
#include "ChartPainter.h"
#include "Evaluation.h"
#include "EvaluationReport.h"
#include "EvaluationTexts.h"
#include "EvaluationWindowRules.h"
#include "EvaluationWindowTexts.h"
#include "GisFile.h"
#include "LibraryLanguage.h"
#include "LumoraVersion.h"
#include "MapPainter.h"
#include "QtMessagePresenter.h"
#include "ReadSurvey.h"
#include "SeriesPicture.h"

namespace LumoraEvaluation {

namespace {

// The icon at normal resolution. buildWindow also tries a "@2x" file beside it and adds whichever
// of the two exist.
constexpr auto kIcon = ":/art/ADDIN_EVALUATION.png";

// The columns whose cells are figures, right-aligned so their decimals line up.
bool figureColumn(int column) { return (column >= 1 && column <= 6) || column == 8; }

// Turns a caption into an accessible name. It drops every "&" and then any run of trailing colons
// and spaces: "Colo&ur:" gives "Colour", and "&Couleur :" gives "Couleur".
QString withoutMnemonic(QString text) {
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text;
}

}  // namespace

// The order of these steps matters. buildWindow creates the widgets, setCaptions fills the
// rule-set list, and only then can item 0, the first shipped set, be loaded. Nothing is read yet,
// so mSurvey stays empty until ShowDialog. If the first set fails to load, a warning shows and
// mRules stays empty, so evaluate does nothing until another set loads.
frmMain::frmMain(const WindowEnvironment& environment, QWidget* parent)
    : QDialog(parent),
      mEnvironment(environment),
      mLanguage(LibraryLanguage::current()),
      mReportFolder(environment.documentsFolder) {
    setObjectName(QStringLiteral("frmEvaluation"));
    buildWindow();
    setCaptions();
    useRuleSet(cboRuleSet->itemData(0).toString());
    updateControls();
}

frmMain::~frmMain() = default;

// Prefers the environment's presenter, as tests supply. Otherwise it creates a QtMessagePresenter
// on first use and keeps it in mOwnPresenter for the window's lifetime.
MessagePresenter& frmMain::presenter() {
    if (mEnvironment.presenter) return *mEnvironment.presenter;
    if (!mOwnPresenter) mOwnPresenter = std::make_unique<QtMessagePresenter>(this);
    return *mOwnPresenter;
}

// Creates the widgets, lays them out and wires their signals. The combo boxes are still empty
// here, so when setCaptions later adds the colour and surface items, currentIndexChanged fires and
// calls evaluate. That call returns at once because no rule set is loaded yet.
void frmMain::buildWindow() {
    QIcon icon;
    // Only files present among the resources are added, so a missing "@2x" image leaves a single
    // size, and if both are missing the icon stays empty.
    for (const QString& path : {QString::fromLatin1(kIcon), QStringLiteral(":/art/ADDIN_EVALUATION@2x.png")})
        if (QFile::exists(path)) icon.addPixmap(QPixmap(path));
    setWindowIcon(icon);
    setSizeGripEnabled(true);

    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(8);
    lblRuleSet = new QLabel(this);
    cboRuleSet = new QComboBox(this);
    cboRuleSet->setObjectName(QStringLiteral("cboRuleSet"));
    cboRuleSet->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblRuleSet->setBuddy(cboRuleSet);
    lblColour = new QLabel(this);
    cboColour = new QComboBox(this);
    cboColour->setObjectName(QStringLiteral("cboColour"));
    lblColour->setBuddy(cboColour);
    lblSurface = new QLabel(this);
    cboSurface = new QComboBox(this);
    cboSurface->setObjectName(QStringLiteral("cboSurface"));
    lblSurface->setBuddy(cboSurface);
    chkOwnLimit = new QCheckBox(this);
    chkOwnLimit->setObjectName(QStringLiteral("chkOwnLimit"));
    txtLimit = new QDoubleSpinBox(this);
    txtLimit->setObjectName(QStringLiteral("txtLimit"));
    // The own limit may range from 0 to 5000 with one decimal. 100 is only a starting value;
    // ticking the box replaces it with initialOwnLimit.
    txtLimit->setRange(0, 5000);
    txtLimit->setDecimals(1);
    txtLimit->setLocale(mLocale);
    // A limit is judged once it is typed in, not at every digit on the way.
    txtLimit->setKeyboardTracking(false);
    txtLimit->setValue(100);
    lblSource = new QLabel(this);
    lblSource->setObjectName(QStringLiteral("lblSource"));
    lblSource->setWordWrap(true);
    lblSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSource->setForegroundRole(QPalette::PlaceholderText);

    // Two rows of choices sit in columns 0–1 and 3–4. Column 2 is a 16-pixel gap, and column 5
    // stretches so the choices stay at the left when the window widens.
    choices->addWidget(lblRuleSet, 0, 0);
    choices->addWidget(cboRuleSet, 0, 1);
    choices->addWidget(lblColour, 0, 3);
    choices->addWidget(cboColour, 0, 4);
    choices->addWidget(chkOwnLimit, 1, 0);
    choices->addWidget(txtLimit, 1, 1, Qt::AlignLeft);
    choices->addWidget(lblSurface, 1, 3);
    choices->addWidget(cboSurface, 1, 4);
    choices->setColumnMinimumWidth(2, 16);
    choices->setColumnStretch(5, 1);

    lblSeries = new QLabel(this);
    grdSeries = new QTableWidget(this);
    grdSeries->setObjectName(QStringLiteral("grdSeries"));
    // The column count is taken from the header captions, so tableHeader and tableRow must agree
    // on how many columns there are.
    grdSeries->setColumnCount(int(EvaluationWindowRules::tableHeader(mLanguage).size()));
    grdSeries->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSeries->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSeries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSeries->setAlternatingRowColors(true);
    grdSeries->setWordWrap(false);
    // Tab leaves the table; the arrow keys move between series.
    grdSeries->setTabKeyNavigation(false);
    grdSeries->verticalHeader()->hide();
    grdSeries->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its contents except column 0, the series caption, which takes the space
    // left over. fillTable gives that cell a tooltip for when its text is cut off.
    grdSeries->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdSeries->setMinimumHeight(150);
    lblSeries->setBuddy(grdSeries);

    // Both pictures get the same painter functions the report prints with. The chart takes three
    // fifths of the row's width and the map two fifths.
    picChart = new SeriesPicture(&ChartPainter::paint, this);
    picChart->setObjectName(QStringLiteral("picChart"));
    picMap = new SeriesPicture(&MapPainter::paint, this);
    picMap->setObjectName(QStringLiteral("picMap"));
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(picChart, 3);
    pictures->addWidget(picMap, 2);

    pbrRead = new QProgressBar(this);
    pbrRead->setObjectName(QStringLiteral("pbrRead"));
    pbrRead->setTextVisible(false);
    pbrRead->setMaximumWidth(200);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    cmdSaveReport = new QPushButton(this);
    cmdSaveReport->setObjectName(QStringLiteral("cmdSaveReport"));
    cmdSaveGis = new QPushButton(this);
    cmdSaveGis->setObjectName(QStringLiteral("cmdSaveGis"));
    cmdClose = new QPushButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Enter in the limit field judges the limit; it presses no button.
    for (QPushButton* button : {cmdSaveReport, cmdSaveGis, cmdClose}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pbrRead);
    buttons->addWidget(lblStatus, 1);
    buttons->addWidget(cmdSaveReport);
    buttons->addWidget(cmdSaveGis);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(choices);
    layout->addWidget(lblSource);
    layout->addSpacing(4);
    layout->addWidget(lblSeries);
    layout->addWidget(grdSeries, 2);
    layout->addLayout(pictures, 3);
    layout->addLayout(buttons);

    // Tab runs through the choices in reading order, then the table, then the buttons. The table
    // lets Tab pass through because its tab-key navigation is off.
    setTabOrder(cboRuleSet, cboColour);
    setTabOrder(cboColour, chkOwnLimit);
    setTabOrder(chkOwnLimit, txtLimit);
    setTabOrder(txtLimit, cboSurface);
    setTabOrder(cboSurface, grdSeries);
    setTabOrder(grdSeries, cmdSaveReport);
    setTabOrder(cmdSaveReport, cmdSaveGis);
    setTabOrder(cmdSaveGis, cmdClose);
    resize(1100, 720);

    // activated fires only on the operator's own choice, not on setCurrentIndex, so
    // ruleSetChosen's resets of the list never call it again. Colour and surface use
    // currentIndexChanged, which also fires when code changes the index.
    connect(cboRuleSet, qOverload<int>(&QComboBox::activated), this, &frmMain::ruleSetChosen);
    connect(cboColour, qOverload<int>(&QComboBox::currentIndexChanged), this, &frmMain::evaluate);
    connect(cboSurface, qOverload<int>(&QComboBox::currentIndexChanged), this, &frmMain::evaluate);
    // Ticking the box first sets the limit from the current evaluation and then evaluates. If
    // setValue changes the value, valueChanged evaluates once more, because the box is already
    // ticked. Unticking evaluates once, without a limit.
    connect(chkOwnLimit, &QCheckBox::toggled, this, [this](bool on) {
        if (on) txtLimit->setValue(EvaluationWindowRules::initialOwnLimit(mEvaluation));
        evaluate();
        if (on) txtLimit->setFocus();
    });
    // A changed limit counts only while the box is ticked. With keyboard tracking off, this fires
    // on Enter, on loss of focus or on the arrow keys, not at each digit typed.
    connect(txtLimit, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] {
        if (chkOwnLimit->isChecked()) evaluate();
    });
    // showSelectedSeries ignores the row and column the signal carries and reads currentRow
    // itself.
    connect(grdSeries, &QTableWidget::currentCellChanged, this, &frmMain::showSelectedSeries);
    connect(cmdSaveReport, &QPushButton::clicked, this, &frmMain::saveReport);
    connect(cmdSaveGis, &QPushButton::clicked, this, &frmMain::saveGisFile);
    // Close goes through the overridden reject, the same path as Escape, so both wait for a
    // running read to stop.
    connect(cmdClose, &QPushButton::clicked, this, &frmMain::reject);
}

// Must run only once, from the constructor, because it appends items to the combo boxes.
void frmMain::setCaptions() {
    const int l = mLanguage;
    setWindowTitle(evaluationText(ET_TITLE, l));
    lblRuleSet->setText(evaluationWindowText(EW_RULE_SET, l));
    lblColour->setText(evaluationWindowText(EW_COLOUR, l));
    lblSurface->setText(evaluationWindowText(EW_SURFACE, l));
    chkOwnLimit->setText(evaluationWindowText(EW_OWN_LIMIT, l));
    lblSeries->setText(evaluationWindowText(EW_SERIES, l));
    cmdSaveReport->setText(evaluationWindowText(EW_SAVE_REPORT, l));
    cmdSaveGis->setText(evaluationWindowText(EW_SAVE_GIS, l));
    cmdClose->setText(evaluationWindowText(EW_CLOSE, l));
    // The shipped sets come first, each with its id as item data. "Other rule file…" goes last
    // with no data, and ruleSetChosen recognises it by its empty id.
    for (const RuleSetItem& item : EvaluationWindowRules::shippedRuleSets())
        cboRuleSet->addItem(item.name, item.id);
    cboRuleSet->addItem(evaluationWindowText(EW_OTHER_RULES, l));
    // Index 0 means white or asphalt and index 1 means yellow or concrete. evaluate maps the
    // indices back in that order, so these lists must keep it.
    cboColour->addItems({evaluationText(ET_WHITE, l), evaluationText(ET_YELLOW, l)});
    cboSurface->addItems({evaluationText(ET_ASPHALT, l), evaluationText(ET_CONCRETE, l)});
    grdSeries->setHorizontalHeaderLabels(EvaluationWindowRules::tableHeader(l));

    // Screen readers name the controls after their captions; the pictures and figures carry none.
    cboRuleSet->setAccessibleName(withoutMnemonic(lblRuleSet->text()));
    cboColour->setAccessibleName(withoutMnemonic(lblColour->text()));
    cboSurface->setAccessibleName(withoutMnemonic(lblSurface->text()));
    txtLimit->setAccessibleName(withoutMnemonic(chkOwnLimit->text()));
    grdSeries->setAccessibleName(evaluationWindowText(EW_SERIES_TABLE, l));
    picChart->setAccessibleName(evaluationWindowText(EW_CHART, l));
    picMap->setAccessibleName(evaluationWindowText(EW_MAP, l));
    lblSource->setAccessibleName(evaluationText(ET_SOURCE, l));
    // The progress bar is named after the record-reading text with both values empty, trimmed at
    // both ends.
    pbrRead->setAccessibleName(evaluationWindowText(EW_READING_RECORDS, l, QString(), QString()).trimmed());
    lblStatus->setAccessibleName(evaluationText(ET_TITLE, l));
    // The save buttons' names also drop the ellipsis U+2026, so "Save re&port…" becomes "Save
    // report".
    cmdSaveReport->setAccessibleName(withoutMnemonic(cmdSaveReport->text()).remove(QChar(0x2026)));
    cmdSaveGis->setAccessibleName(withoutMnemonic(cmdSaveGis->text()).remove(QChar(0x2026)));
}

// For as long as the window runs, the driver's Error signal feeds mDriverError. exec blocks until
// the window closes, and afterwards every connection from the driver to this window is removed.
// With a null driver the window still opens; readDatabase then reports a failed read and closes
// it.
void frmMain::ShowDialog(CDriver* objDriver) {
    mclsDriver = objDriver;
    if (mclsDriver) connect(mclsDriver, &CDriver::Error, this, &frmMain::driverError);
    // The window shows first, so the operator sees the reading's progress.
    QTimer::singleShot(0, this, &frmMain::readDatabase);
    exec();
    if (mclsDriver) disconnect(mclsDriver, nullptr, this, nullptr);
}

// Reads the whole survey in one call. Events are handled only through processEvents, so mReading
// keeps evaluate idle and turns reject into a stop request. The bar starts busy (range 0 to 0)
// until the first progress arrives.
void frmMain::readDatabase() {
    mReading = true;
    mDriverError.clear();
    updateControls();
    pbrRead->show();
    pbrRead->setRange(0, 0);
    Survey survey;
    bool read = false;
    if (mclsDriver) {
        bool counting = false;
        // A newer instrument first sends its whole database; its bytes show until records are counted.
        const QMetaObject::Connection image = connect(
            mclsDriver, &CDriver::DatabaseImageProgress, this, [&](qint64 received, qint64 announced) {
                // Once record counts have started, or when the announced size is 0 or less, image
                // progress is ignored. This keeps the bar from jumping back from records to bytes.
                // The lambda captures locals by reference and is disconnected before they go out
                // of scope.
                if (counting || announced <= 0) return;
                const ProgressState p = EvaluationWindowRules::imageProgress(received, announced);
                pbrRead->setRange(0, p.maximum);
                pbrRead->setValue(p.value);
                lblStatus->setText(
                    EvaluationWindowRules::imageProgressText(received, announced, mLanguage, mLocale));
            });
        // The callback receives the records done and the total. Its return value tells readSurvey
        // whether to go on, so after Close it returns false and the reading stops at the next
        // record.
        read = readSurvey(*mclsDriver, survey, [&](int done, int count) {
            counting = true;
            pbrRead->setRange(0, count);
            pbrRead->setValue(done);
            // Records come from memory once the image is in: the window is drawn now and then only.
            if (done % 50 == 1 || done == count) {
                lblStatus->setText(
                    EvaluationWindowRules::recordProgressText(done, count, mLanguage, mLocale));
                QCoreApplication::processEvents();
            }
            return !mStopReading;
        });
        if (mclsDriver) {
            disconnect(image);
            // Why the reading failed, as the command line says it; else what the driver reported.
            const QString why = read ? QString() : mclsDriver->GetResponseText(mclsDriver->ResponseCode());
            if (!why.isEmpty()) mDriverError = why;
        }
    }
    mReading = false;
    pbrRead->hide();
    // A Close pressed during reading ends the window here, with no message even if the reading
    // failed.
    if (mCloseAfterReading) {
        done(QDialog::Rejected);
        return;
    }
    // A failed read shows mDriverError, which may be empty, and closes the window without
    // evaluating anything.
    if (!read) {
        showMessage(ET_ERR_READ, evaluationText(ET_ERR_READ, mLanguage, mDriverError), MessageIcon::Critical);
        done(QDialog::Rejected);
        return;
    }
    // The survey is kept only after a successful read. evaluate now runs for real, since mReading
    // is false.
    mSurvey = survey;
    mRead = true;
    evaluate();
    const int records = int(mSurvey.records.size());
    // The status line counts series and records in the operator's format, for example "3 series in
    // 120 records", or says there are no series.
    lblStatus->setText(mEvaluation.series.isEmpty()
                           ? evaluationText(ET_NO_SERIES, mLanguage)
                           : evaluationWindowText(EW_READ, mLanguage,
                                                  mLocale.toString(mEvaluation.series.size()),
                                                  mLocale.toString(records)));
    // fillTable has already made row 0 current. The focus moves to the table so the arrow keys
    // step between series from there.
    if (grdSeries->rowCount() > 0) grdSeries->setCurrentCell(0, 0);
    grdSeries->setFocus();
}

// Shipped entries, and files added earlier (their path is their data), load through this branch.
// If loading fails, the list returns to mRuleIndex, the last entry that loaded, and the old rules
// stay in use. Either way the survey is evaluated again.
void frmMain::ruleSetChosen(int index) {
    const QString id = cboRuleSet->itemData(index).toString();
    if (!id.isEmpty()) {
        if (useRuleSet(id))
            mRuleIndex = index;
        else
            cboRuleSet->setCurrentIndex(mRuleIndex);
        evaluate();
        return;
    }
    // "Other rule file…": the operator's own file joins the list above it.
    const QString folder = mRules && QFileInfo::exists(mRules->id) ? QFileInfo(mRules->id).absolutePath()
                                                                   : mEnvironment.documentsFolder;
    const QString file =
        mEnvironment.chooseRuleFile
            ? mEnvironment.chooseRuleFile(evaluationWindowText(EW_RULES_TITLE, mLanguage), folder,
                                          evaluationWindowText(EW_RULES_FILTER, mLanguage))
            : QString();
    // Cancelling, or choosing a file that fails to load, leaves mRules unchanged and puts the list
    // back. A load failure has already shown its warning in useRuleSet.
    if (file.isEmpty() || !useRuleSet(file)) {
        cboRuleSet->setCurrentIndex(mRuleIndex);
        return;
    }
    // A file already in the list is selected where it is, not added twice. A new file is inserted
    // at the position of "Other rule file…", which pushes that entry down one so it stays last.
    // Its caption is the set's name, or the file name if the set has none, and its tooltip is the
    // full native path.
    int at = cboRuleSet->findData(file);
    if (at < 0) {
        at = index;
        cboRuleSet->insertItem(at, mRules->name.isEmpty() ? QFileInfo(file).fileName() : mRules->name, file);
        cboRuleSet->setItemData(at, QDir::toNativeSeparators(file), Qt::ToolTipRole);
    }
    cboRuleSet->setCurrentIndex(at);
    mRuleIndex = at;
    evaluate();
}

// Loads a shipped id or a file path. On failure it warns with the loader's message and leaves
// mRules and the source line as they were, so callers can restore the list. It never evaluates.
bool frmMain::useRuleSet(const QString& idOrFile) {
    QString message;
    std::optional<RuleSet> rules = loadRuleSet(idOrFile, mLanguage, &message);
    if (!rules) {
        showMessage(ET_ERR_RULES_JSON, message, MessageIcon::Warning);
        return false;
    }
    mRules = std::move(rules);
    lblSource->setText(mRules->source);
    return true;
}

// Collects the options from the controls and recomputes everything from mSurvey. Without a rule
// set, or during reading, it returns and the old table stays. Without the own-limit tick,
// options.minimum keeps EvaluationOptions' default.
void frmMain::evaluate() {
    if (!mRules || mReading) return;
    EvaluationOptions options;
    options.colour = cboColour->currentIndex() == 1 ? MarkingColour::Yellow : MarkingColour::White;
    options.surface = cboSurface->currentIndex() == 1 ? RoadSurface::Concrete : RoadSurface::Asphalt;
    if (chkOwnLimit->isChecked()) options.minimum = txtLimit->value();
    mEvaluation = evaluateSurvey(mSurvey, *mRules, options);
    fillTable();
    showSelectedSeries();
    updateControls();
}

// Signals are blocked while rows are rebuilt, so showSelectedSeries does not run for each
// intermediate row; evaluate calls it once afterwards. The previous row is kept but clamped to the
// new count. With row 4 selected and 3 series now, row 2 is selected; with no selection (-1), row
// 0 is.
void frmMain::fillTable() {
    const int current = grdSeries->currentRow();
    const QSignalBlocker quiet(grdSeries);
    grdSeries->setRowCount(int(mEvaluation.series.size()));
    for (int row = 0; row < grdSeries->rowCount(); ++row) {
        const SeriesRow cells = EvaluationWindowRules::tableRow(mEvaluation.series[row], mLanguage, mLocale);
        for (int column = 0; column < cells.cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.cells[column]);
            if (figureColumn(column)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (column == 0) item->setToolTip(cells.cells[column]);
            // The last cell is the verdict. A pass is drawn bold in green, any other verdict bold
            // in red, and Verdict::None keeps the default look.
            if (column == cells.cells.size() - 1 && cells.verdict != Verdict::None) {
                item->setForeground(cells.verdict == Verdict::Pass ? QColor(0x1B, 0x6B, 0x34)
                                                                   : QColor(0xB0, 0x2A, 0x1E));
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            grdSeries->setItem(row, column, item);
        }
    }
    if (grdSeries->rowCount() > 0)
        grdSeries->setCurrentCell(qBound(0, current, grdSeries->rowCount() - 1), 0);
}

// Gives both pictures the current row's series. When no row is current, or the row is out of
// range, they get none and draw only their frames. SeriesPicture copies the series, so the
// drawings outlive the next evaluate.
void frmMain::showSelectedSeries() {
    const int row = grdSeries->currentRow();
    const SeriesEvaluation* series =
        row >= 0 && row < mEvaluation.series.size() ? &mEvaluation.series[row] : nullptr;
    PaintStyle style;
    style.language = mLanguage;
    style.locale = mLocale;
    style.font = font();
    picChart->setSeries(series, style);
    picMap->setSeries(series, style);
    const QString described = series ? EvaluationWindowRules::seriesCaption(*series, mLocale) : QString();
    picChart->setAccessibleDescription(described);
    picMap->setAccessibleDescription(described);
}

// Every enabling decision comes from controlStates. The labels follow their controls, so a
// disabled choice's caption greys out with it.
void frmMain::updateControls() {
    const ControlStates s =
        EvaluationWindowRules::controlStates(mReading, mSurvey, mRules ? &*mRules : nullptr,
                                             chkOwnLimit->isChecked(), int(mEvaluation.series.size()));
    cboRuleSet->setEnabled(s.ruleSet);
    cboColour->setEnabled(s.colour);
    lblColour->setEnabled(s.colour);
    cboSurface->setEnabled(s.surface);
    lblSurface->setEnabled(s.surface);
    chkOwnLimit->setEnabled(s.ownLimit);
    txtLimit->setEnabled(s.limitValue);
    cmdSaveReport->setEnabled(s.saveReport);
    cmdSaveGis->setEnabled(s.saveGis);
    lblRuleSet->setEnabled(s.ruleSet);
}

// The report and the GIS export both use the environment's save dialog through this method.
// Without a dialog it returns empty, which the callers treat as a cancel.
QString frmMain::chooseFile(int title, const QString& proposed, int filter) const {
    if (!mEnvironment.chooseReportFile) return {};
    return mEnvironment.chooseReportFile(evaluationWindowText(title, mLanguage), proposed,
                                         evaluationWindowText(filter, mLanguage));
}

// The same moment supplies the date in the proposed file name and the date printed in the report.
// reportFileName adds ".pdf" to a bare name, and the empty check after it ends the save when there
// is no file.
void frmMain::saveReport() {
    const QDateTime now = mEnvironment.now ? mEnvironment.now() : QDateTime::currentDateTime();
    const QString proposed =
        EvaluationWindowRules::defaultReportFileName(mReportFolder, mSurvey, now.date(), mLanguage);
    const QString chosen = chooseFile(EW_SAVE_TITLE, proposed, EW_PDF_FILTER);
    const QString file = EvaluationWindowRules::reportFileName(chosen);
    if (file.isEmpty()) return;
    ReportOptions options;
    options.language = mLanguage;
    options.locale = mLocale;
    options.date = now;
    options.programVersion = QStringLiteral(LUMORA_VERSION);
    QString error;
    // The write runs synchronously under the wait cursor, so no events are handled until it
    // returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = writeEvaluationReport(file, mEvaluation, options, &error);
    QApplication::restoreOverrideCursor();
    // The folder is remembered even after a failed write, so the next proposal, for a report or a
    // GIS file, starts there.
    mReportFolder = QFileInfo(file).absolutePath();
    if (!written) {
        // The report names the file in its message where it says why; otherwise the window does.
        const QString shown =
            error.contains(QFileInfo(file).fileName())
                ? error
                : evaluationText(ET_ERR_REPORT, mLanguage, QDir::toNativeSeparators(file), error);
        showMessage(ET_ERR_REPORT, shown, MessageIcon::Critical);
        return;
    }
    // Success appears in the status line rather than a message box, naming the file with native
    // separators and the number of series.
    lblStatus->setText(evaluationText(ET_REPORT_WRITTEN, mLanguage, QDir::toNativeSeparators(file),
                                      mLocale.toString(mEvaluation.series.size())));
}

// Exports the survey's records, not the evaluation, so the rule set and options play no part here.
// The proposed name shares the report's folder and stem.
void frmMain::saveGisFile() {
    const QDateTime now = mEnvironment.now ? mEnvironment.now() : QDateTime::currentDateTime();
    const QString proposed =
        EvaluationWindowRules::defaultGisFileName(mReportFolder, mSurvey, now.date(), mLanguage);
    // The dialog asks before it replaces a file, as for the report.
    const QString chosen = chooseFile(EW_GIS_TITLE, proposed, EW_GIS_FILTER);
    const QString file = EvaluationWindowRules::gisFileName(chosen);
    if (file.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const GisFileResult result = saveSurveyAsGisFile(file, mSurvey, mLanguage);
    QApplication::restoreOverrideCursor();
    mReportFolder = QFileInfo(file).absolutePath();
    if (!result.written) {
        // The export's own message number: the writer's text says what went wrong with which file.
        constexpr int kExportError = 408;
        showMessage(kExportError, result.error, MessageIcon::Critical);
        return;
    }
    // The status names the file, how many records without a position were left out, and how many
    // were written without geometry.
    lblStatus->setText(EvaluationWindowRules::gisWrittenText(file, result.leftOut, result.withoutGeometry,
                                                             mLanguage, mLocale));
}

// During reading this only raises the two flags. The reading callback then returns false, and
// readDatabase closes the window with done(Rejected).
void frmMain::reject() {
    if (mReading) {
        // The reading stops at its next record; the window goes once it has.
        mStopReading = true;
        mCloseAfterReading = true;
        return;
    }
    QDialog::reject();
}

// Keeps only the latest driver error, as "description (number)". readDatabase clears it before
// reading and replaces it with the driver's response text when reading fails and that text is not
// empty.
void frmMain::driverError(qint32 number, const QString& description, const QString&) {
    mDriverError = QStringLiteral("%1 (%2)").arg(description).arg(number);
}

// Every message carries its number and the evaluation's title, and goes to the environment's
// presenter or the window's own.
void frmMain::showMessage(int number, const QString& text, MessageIcon icon) {
    Message m;
    m.number = number;
    m.text = text;
    m.title = evaluationText(ET_TITLE, mLanguage);
    m.icon = icon;
    presenter().show(m);
}

}  // namespace LumoraEvaluation
