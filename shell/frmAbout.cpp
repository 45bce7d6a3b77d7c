/*
 * Builds the About dialog once, in the constructor. BrandTexts, chosen by vendor, supplies the
 * picture and the brand texts. AboutTree supplies the version tree, built from the installed
 * modules and the shell version. Texts are looked up in MessageLanguage, so the dialog still words
 * itself when no language has been set. Localization, mnemonics and tab order are applied only
 * after every control and layout exists.
 */
#include "frmAbout.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AboutTree.h"
#include "BrandTexts.h"
#include "DialogSupport.h"
#include "FStr.h"
#include "LocalizeForm.h"
#include "ShellIcons.h"
#include "ShellLanguage.h"
#include "ShellTexts.h"
#include "ShellVersion.h"

namespace {

constexpr int kPictureSide = 128;

// Converts an AboutTree node and its children into tree items recursively. A node's text is the
// looked-up text for its number, if the number is nonzero, followed by its literal Text, so a node
// with number 0 shows Text alone.
QTreeWidgetItem* treeItem(const AboutTree::Node& node, qint32 language) {
    auto* item = new QTreeWidgetItem;
    const QString text = node.TextNumber ? FStr(shellTexts(), language, node.TextNumber) : QString();
    item->setText(0, text + node.Text);
    if (node.Bold) {
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
    }
    for (const AboutTree::Node& child : node.Children) item->addChild(treeItem(child, language));
    return item;
}

QLabel* wrapped(const QString& caption) {
    auto* label = new QLabel(caption);
    label->setWordWrap(true);
    return label;
}

}  // namespace

frmAbout::frmAbout(const CInstalledModules& modules, qint32 vendor, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("[111]"));
    setWindowIcon(ShellIcon(QStringLiteral("APP_ICON")));
    const qint32 language = MessageLanguage();
    const BrandTexts brand(vendor);

    imgBrand = new QLabel;
    QPixmap picture = ShellPicture(brand.PictureName());
    if (!picture.isNull()) {
        const QSize side = picture.deviceIndependentSize().toSize();
        // Only a picture larger than 128 device-independent pixels on either side is shrunk,
        // keeping its aspect ratio. The target is multiplied by the device pixel ratio, so a 2x
        // screen gets a 256-pixel bitmap that still draws at 128.
        if (side.width() > kPictureSide || side.height() > kPictureSide)
            picture = picture.scaled(QSize(kPictureSide, kPictureSide) * picture.devicePixelRatio(),
                                     Qt::KeepAspectRatio, Qt::SmoothTransformation);
        imgBrand->setPixmap(picture);
    }
    // A missing picture hides the label instead of leaving an empty gap beside the texts.
    imgBrand->setVisible(!picture.isNull());
    imgBrand->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lblTitle = new QLabel(QStringLiteral("[101]"));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblCompany = wrapped(FStr(shellTexts(), language, brand.CompanyText()));
    lblLegal = wrapped(FStr(shellTexts(), language, brand.LegalText()));

    tvwVersions = new QTreeWidget;
    tvwVersions->setHeaderHidden(true);
    tvwVersions->setColumnCount(1);
    tvwVersions->setRootIsDecorated(true);
    tvwVersions->setMinimumHeight(150);
    lblHeading = new QLabel(QStringLiteral("[112]"));
    lblHeading->setBuddy(tvwVersions);
    const AboutTree tree = AboutTree::Build(modules, ShellVersion());
    for (const AboutTree::Node& node : tree.TopLevel) {
        QTreeWidgetItem* item = treeItem(node, language);
        tvwVersions->addTopLevelItem(item);
        // Expansion is set only after the item is in the tree; setExpanded on an item outside a
        // tree widget has no effect.
        item->setExpanded(node.Expanded);
    }

    lblNotice1 = wrapped(QStringLiteral("[104]"));
    lblNotice2 = wrapped(QStringLiteral("[105]"));
    cmdClose = new QPushButton(QStringLiteral("[123]"));
    cmdClose->setDefault(true);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(cmdClose, QDialogButtonBox::RejectRole);

    auto* brandTexts = new QVBoxLayout;
    brandTexts->addWidget(lblTitle);
    brandTexts->addWidget(lblCompany);
    brandTexts->addWidget(lblLegal);
    brandTexts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(imgBrand);
    top->addLayout(brandTexts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addWidget(lblHeading);
    layout->addWidget(tvwVersions, 1);
    layout->addWidget(lblNotice1);
    layout->addWidget(lblNotice2);
    layout->addWidget(buttons);
    resize(480, 460);

    // Localization runs once every control and caption exists. Mnemonics and buddy names follow
    // it, so they work on the worded captions.
    LocalizeForm(this, shellTexts(), language, QLatin1String(kShellCaptionKinds));
    DialogSupport::AssignMnemonics({lblHeading, cmdClose});
    DialogSupport::NameByBuddies(this);
    setTabOrder(tvwVersions, cmdClose);
    cmdClose->setFocus();

    // Close only rejects the dialog, which has no result to hand back.
    connect(cmdClose, &QPushButton::clicked, this, &frmAbout::reject);
}
