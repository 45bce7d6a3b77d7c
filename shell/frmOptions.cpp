/*
 * A dialog with a combo box of four languages, each entry captioned in the current message
 * language and carrying its language constant as data. The current language is preselected, and OK
 * passes the chosen constant to SetLanguage before accepting. Cancel closes without changing
 * anything. frmMain refreshes its texts, menus and module list after exec returns.
 */
#include "frmOptions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogSupport.h"
#include "FStr.h"
#include "Language.h"
#include "LocalizeForm.h"
#include "ShellIcons.h"
#include "ShellLanguage.h"
#include "ShellTexts.h"

frmOptions::frmOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("[131]"));
    setWindowIcon(ShellIcon(QStringLiteral("APP_ICON")));
    // Both the entry captions and the dialog's own texts use this one language, read once.
    const qint32 language = MessageLanguage();

    cboLanguage = new QComboBox;
    const std::pair<int, qint32> languages[] = {
        {133, LNG_GERMAN}, {134, LNG_ENGLISH}, {135, LNG_FRENCH}, {136, LNG_ITALIAN}};
    for (const auto& [text, base] : languages) cboLanguage->addItem(FStr(shellTexts(), language, text), base);
    // findData gives -1 when the current language is not one of the four; qMax turns that into 0,
    // the first entry.
    cboLanguage->setCurrentIndex(qMax(0, cboLanguage->findData(language)));

    auto* lblLanguage = new QLabel(QStringLiteral("[132]"));
    lblLanguage->setBuddy(cboLanguage);
    cmdOK = new QPushButton(QStringLiteral("[121]"));
    cmdCancel = new QPushButton(QStringLiteral("[122]"));
    cmdOK->setDefault(true);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(lblLanguage, cboLanguage);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(buttons);
    // Room for the caption in the title bar and for the longest language name.
    setMinimumWidth(320);

    // Runs only after every widget exists and is in the layout, so it reaches them all.
    LocalizeForm(this, shellTexts(), language, QLatin1String(kShellCaptionKinds));
    // Mnemonics and accessible names come after localization, once the captions are final.
    DialogSupport::AssignMnemonics({lblLanguage, cmdOK, cmdCancel});
    DialogSupport::NameByBuddies(this);
    setTabOrder(cboLanguage, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::ok);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::reject);
}

void frmOptions::ok() {
    // The language becomes current before the dialog closes, so the caller sees it as soon as exec
    // returns.
    SetLanguage(cboLanguage->currentData().toInt());
    accept();
}
