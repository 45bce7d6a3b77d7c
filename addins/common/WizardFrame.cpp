/*
 * Builds and drives the frame the add-in wizards share. A subclass calls buildFrame once with its
 * pages, one of which may come from buildWelcomePage. That must happen before setHeader or any
 * button method, since the labels, the stack and the buttons exist only after it; the subclass
 * then answers the three button clicks. mPage holds the current page, starting at 1, and both the
 * Enter handling and the button lock read it. Messages go to the given presenter, or to a message
 * box the frame makes on first use.
 */
#include "WizardFrame.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "FStr.h"
#include "FileNameField.h"
#include "QtMessagePresenter.h"

WizardFrame::WizardFrame(MessagePresenter* presenter, QWidget* parent)
    : QDialog(parent), mPresenter(presenter) {}

WizardFrame::~WizardFrame() = default;

MessagePresenter& WizardFrame::presenter() {
    if (mPresenter) return *mPresenter;
    // Made only when needed, owned by the wizard and shown over it.
    if (!mOwnPresenter) mOwnPresenter = std::make_unique<QtMessagePresenter>(this);
    return *mOwnPresenter;
}

QLabel* WizardFrame::caption(const char* number, QWidget* parent, bool wrap) {
    // The number stays as the label's text until localised text replaces it.
    auto* label = new QLabel(QString::fromLatin1(number), parent);
    label->setWordWrap(wrap);
    return label;
}

// "&Next" becomes "Next".
QString WizardFrame::withoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

void WizardFrame::buildFrame(const QString& iconPath, const std::function<QList<QWidget*>()>& buildPages,
                             const QSize& minimumSize) {
    QIcon icon;
    QString twin = iconPath;
    twin.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
    for (const QString& path : {iconPath, twin})
        if (QFile::exists(path)) icon.addPixmap(QPixmap(path));
    setWindowIcon(icon);

    // Header band: title and description on the base colour, as wizards show them.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("fraHeader"));
    QPalette headerColours = header->palette();
    // The band is painted in the Base colour; without autoFillBackground the palette's Window
    // colour would not be drawn.
    headerColours.setColor(QPalette::Window, headerColours.color(QPalette::Base));
    header->setPalette(headerColours);
    header->setAutoFillBackground(true);
    lblTitle = new QLabel(header);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblDescription = new QLabel(header);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setContentsMargins(16, 0, 0, 0);
    auto* headerText = new QVBoxLayout;
    headerText->addWidget(lblTitle);
    headerText->addWidget(lblDescription);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 10, 12, 10);
    headerLayout->addLayout(headerText, 1);
    // The picture appears only when its file exists; otherwise the band holds only text.
    if (QFile::exists(iconPath)) {
        auto* picture = new QLabel(header);
        picture->setObjectName(QStringLiteral("imgHeader"));
        picture->setPixmap(icon.pixmap(32, 32));
        headerLayout->addWidget(picture, 0, Qt::AlignTop);
    }

    tabPages = new QStackedWidget(this);
    tabPages->setObjectName(QStringLiteral("tabPages"));
    // Every page must already have a layout, because its margins are set here; pages are added in
    // order, so stack index 0 is page 1.
    for (QWidget* page : buildPages()) {
        page->layout()->setContentsMargins(20, 14, 20, 10);
        tabPages->addWidget(page);
    }

    // Numbered captions that localisation replaces.
    cmdBack = new QPushButton(QStringLiteral("[301]"), this);
    cmdBack->setObjectName(QStringLiteral("cmdBack"));
    cmdForward = new QPushButton(QStringLiteral("[302]"), this);
    cmdForward->setObjectName(QStringLiteral("cmdForward"));
    cmdClose = new QPushButton(QStringLiteral("[303]"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Only the button the page names is the default: Enter means Next, or Close on the last pages.
    for (QPushButton* b : {cmdBack, cmdForward, cmdClose}) {
        // With autoDefault off, focus alone never makes a button the default; only a page's
        // explicit setDefault does.
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
    connect(cmdForward, &QPushButton::clicked, this, [this] { cmdForward_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 12);
    buttons->addStretch(1);
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdForward);
    buttons->addSpacing(12);
    buttons->addWidget(cmdClose);

    auto line = [this] {
        auto* l = new QFrame(this);
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow(QFrame::Sunken);
        return l;
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(line());
    layout->addWidget(tabPages, 1);
    layout->addWidget(line());
    layout->addLayout(buttons);
    setMinimumSize(minimumSize);
}

QWidget* WizardFrame::buildWelcomePage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->addWidget(caption("[313]", page));
    l->addSpacing(8);
    l->addWidget(caption("[314]", page));
    l->addStretch(1);
    chkSkip1 = new QCheckBox(QStringLiteral("[315]"), page);
    chkSkip1->setObjectName(QStringLiteral("chkSkip1"));
    l->addWidget(chkSkip1);
    return page;
}

void WizardFrame::setHeader(const QString& title, const QString& description) {
    lblTitle->setText(title);
    lblDescription->setText(description);
    lblTitle->setAccessibleName(title);
}

void WizardFrame::keepEnterInField(FileNameField* field, int firstClosingPage) {
    // While the field has focus Next is no default, so Enter stays in the field. On leaving, Next
    // becomes the default again only before firstClosingPage: with 4, leaving the field on page 3
    // restores it, and on page 4 it stays off.
    connect(field, &FileNameField::GotFocus, this, [this] { cmdForward->setDefault(false); });
    connect(field, &FileNameField::LostFocus, this, [this, firstClosingPage] {
        if (mPage < firstClosingPage) cmdForward->setDefault(true);
    });
}

void WizardFrame::lockButtons() {
    // The states are saved so unlockButtons can restore them, together with the page, so a page
    // change in between can be noticed.
    mSavedBack = cmdBack->isEnabled();
    mSavedNext = cmdForward->isEnabled();
    mSavedClose = cmdClose->isEnabled();
    mLockedPage = mPage;
    for (QPushButton* b : {cmdBack, cmdForward, cmdClose}) b->setEnabled(false);
}

void WizardFrame::unlockButtons() {
    // After a page change, a second unlock or dropButtonLock, mLockedPage no longer equals mPage,
    // so the states the new page set stay untouched.
    if (mLockedPage != mPage) return;
    mLockedPage = 0;
    cmdBack->setEnabled(mSavedBack);
    cmdForward->setEnabled(mSavedNext);
    cmdClose->setEnabled(mSavedClose);
}

void WizardFrame::reportUnreadableSettings(const TextTable& texts, int language) {
    Message m;
    m.number = 161;
    // Text and title come from the table and language passed in, not from the library's current
    // language.
    m.text = FStr(texts, language, 161);
    m.title = FStr(texts, language, 162);
    m.icon = MessageIcon::Critical;
    presenter().show(m);
}

void WizardFrame::reject() {
    // Escape is the closing button, and only while that may be used (the title bar's close comes here too
    // where a wizard's close event passes it on).
    if (cmdClose->isEnabled() && closeAllowed()) cmdClose_Click();
}
