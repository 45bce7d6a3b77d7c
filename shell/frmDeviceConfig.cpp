/*
 * Edits interface configurations through a DeviceConfigForm, which holds the working list, the
 * choices and the rules; the dialog mirrors it in widgets. showControls puts a Controls into the
 * widgets while mLoading is set. controlChanged reads the widgets back with controls() and hands
 * them to UpdateCurrentDevice. Each list row carries its configuration ID in Qt::UserRole, and
 * that ID is how rows, the form's current ID and selections are matched. OK asks the form to save
 * and shows its refusal if there is one, and every close reloads CDevices.
 */
#include "frmDeviceConfig.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include "CDevices.h"
#include "DialogSupport.h"
#include "FStr.h"
#include "LocalizeForm.h"
#include "MessagePresenter.h"
#include "Mnemonics.h"
#include "ShellIcons.h"
#include "ShellLanguage.h"
#include "ShellTexts.h"

namespace {

// Lists the serial ports the system reports, each with its description. The path is the port name
// on Windows and the full device path elsewhere.
QList<DeviceConfigForm::SystemPort> systemPorts() {
    QList<DeviceConfigForm::SystemPort> ports;
    const auto available = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : available) {
#ifdef Q_OS_WIN
        const QString path = info.portName();
#else
        const QString path = info.systemLocation();
#endif
        ports.append({path, info.description()});
    }
    return ports;
}

QLabel* captionLabel(const char* caption, QWidget* buddy) {
    auto* label = new QLabel(QLatin1String(caption));
    label->setBuddy(buddy);
    return label;
}

}  // namespace

frmDeviceConfig::frmDeviceConfig(CDevices& devices, MessagePresenter& presenter, QWidget* parent)
    : QDialog(parent),
      mDevices(devices),
      mPresenter(presenter),
      mForm(devices, MessageLanguage(), systemPorts()) {
    setObjectName(QStringLiteral("frmDeviceConfig"));
    buildControls();
    // mLoading covers the initial fill, so signals raised by clearing and filling the lists write
    // nothing back.
    mLoading = true;
    loadConfigurations();
    fillLists();
    showControls(mForm.Initial());
    mLoading = false;
    // With no configurations, editing stays off. setCurrentRow runs after mLoading is cleared so
    // that selectConfiguration is not suppressed.
    const bool any = mForm.EditingEnabled();
    setEditingEnabled(any);
    if (any) lstConfigurations->setCurrentRow(0);
}

void frmDeviceConfig::buildControls() {
    setWindowTitle(QStringLiteral("[701]"));
    setWindowIcon(ShellIcon(QStringLiteral("APP_ICON")));

    // Created in the order of the tab chain.
    lstConfigurations = new QListWidget;
    cmdAdd = new QPushButton(QStringLiteral("[712]"));
    cmdDelete = new QPushButton(QStringLiteral("[713]"));
    txtName = new QLineEdit;
    cboPort = new QComboBox;
    cboBaud = new QComboBox;
    cboParity = new QComboBox;
    cboDataBits = new QComboBox;
    cboStopBits = new QComboBox;
    cboProtocol = new QComboBox;
    cboTermination = new QComboBox;
    txtTimeout = new QLineEdit;
    cmdOK = new QPushButton(QStringLiteral("[121]"));
    cmdCancel = new QPushButton(QStringLiteral("[122]"));

    // A typed device path is a port as well as the listed ones.
    cboPort->setEditable(true);
    cboPort->setInsertPolicy(QComboBox::NoInsert);
    // Wide enough for the usual device paths; a longer one is shown whole in the tooltip.
    cboPort->setMinimumContentsLength(24);
    cboPort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    txtTimeout->setMaxLength(12);
    txtTimeout->setMaximumWidth(txtTimeout->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));

    auto* fraConfigurations = new QGroupBox(QStringLiteral("[711]"));
    auto* configurationButtons = new QHBoxLayout;
    configurationButtons->addWidget(cmdAdd);
    configurationButtons->addWidget(cmdDelete);
    configurationButtons->addStretch();
    auto* configurationsLayout = new QVBoxLayout(fraConfigurations);
    configurationsLayout->addWidget(lstConfigurations);
    configurationsLayout->addLayout(configurationButtons);

    fraGeneral = new QGroupBox(QStringLiteral("[721]"));
    auto* lblName = captionLabel("[722]", txtName);
    auto* generalLayout = new QFormLayout(fraGeneral);
    generalLayout->addRow(lblName, txtName);

    fraCommunication = new QGroupBox(QStringLiteral("[731]"));
    auto* lblPort = captionLabel("[732]", cboPort);
    auto* lblBaud = captionLabel("[733]", cboBaud);
    auto* lblParity = captionLabel("[734]", cboParity);
    auto* lblDataBits = captionLabel("[735]", cboDataBits);
    auto* lblStopBits = captionLabel("[736]", cboStopBits);
    auto* lblProtocol = captionLabel("[737]", cboProtocol);
    auto* lblTermination = captionLabel("[738]", cboTermination);
    auto* lblTimeout = captionLabel("[739]", txtTimeout);
    auto* lblUnit = new QLabel(QStringLiteral("[740]"));
    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(txtTimeout);
    timeoutRow->addWidget(lblUnit);
    timeoutRow->addStretch();
    auto* communicationLayout = new QFormLayout(fraCommunication);
    communicationLayout->addRow(lblPort, cboPort);
    communicationLayout->addRow(lblBaud, cboBaud);
    communicationLayout->addRow(lblParity, cboParity);
    communicationLayout->addRow(lblDataBits, cboDataBits);
    communicationLayout->addRow(lblStopBits, cboStopBits);
    communicationLayout->addRow(lblProtocol, cboProtocol);
    communicationLayout->addRow(lblTermination, cboTermination);
    communicationLayout->addRow(lblTimeout, timeoutRow);
    for (QFormLayout* form : {generalLayout, communicationLayout}) {
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    auto* settings = new QVBoxLayout;
    settings->addWidget(fraGeneral);
    settings->addWidget(fraCommunication);
    settings->addStretch();
    auto* body = new QHBoxLayout;
    // The configuration list takes two fifths of the width and the settings take three fifths.
    body->addWidget(fraConfigurations, 2);
    body->addLayout(settings, 3);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    cmdOK->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);

    // Localization follows the layout so that every bracketed caption exists. Mnemonics, buddy
    // names and label alignment then work on the worded texts.
    LocalizeForm(this, shellTexts(), MessageLanguage(), QLatin1String(kShellCaptionKinds));
    DialogSupport::AssignMnemonics({fraConfigurations, cmdAdd, cmdDelete, lblName, lblPort, lblBaud,
                                    lblParity, lblDataBits, lblStopBits, lblProtocol, lblTermination,
                                    lblTimeout, cmdOK, cmdCancel});
    DialogSupport::NameByBuddies(this);
    DialogSupport::AlignLabels({lblName, lblPort, lblBaud, lblParity, lblDataBits, lblStopBits, lblProtocol,
                                lblTermination, lblTimeout});
    // The list has no label of its own, so its accessible name is its group's title passed through
    // withoutMnemonic.
    lstConfigurations->setAccessibleName(withoutMnemonic(fraConfigurations->title()));
    // The unit label is no buddy, so a screen reader gets it through the timeout field's
    // description.
    txtTimeout->setAccessibleDescription(lblUnit->text());

    QWidget* chain[] = {lstConfigurations, cmdAdd,     cmdDelete,   txtName,     cboPort,
                        cboBaud,           cboParity,  cboDataBits, cboStopBits, cboProtocol,
                        cboTermination,    txtTimeout, cmdOK,       cmdCancel};
    // Links each control to the next, from lstConfigurations to cmdAdd through cmdOK to cmdCancel:
    // 13 links for the 14 controls.
    for (size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);

    connect(lstConfigurations, &QListWidget::currentRowChanged, this, &frmDeviceConfig::selectConfiguration);
    connect(txtName, &QLineEdit::textChanged, this, &frmDeviceConfig::controlChanged);
    // The port is watched through its edit text, which changes both when a path is typed and when
    // a listed entry is picked.
    connect(cboPort, &QComboBox::editTextChanged, this, &frmDeviceConfig::controlChanged);
    connect(cboPort, &QComboBox::editTextChanged, cboPort, &QWidget::setToolTip);
    // The other lists report by index, which is what controls() stores for them.
    for (QComboBox* list : {cboBaud, cboParity, cboDataBits, cboStopBits, cboProtocol, cboTermination})
        connect(list, &QComboBox::currentIndexChanged, this, &frmDeviceConfig::controlChanged);
    connect(txtTimeout, &QLineEdit::textChanged, this, &frmDeviceConfig::controlChanged);
    connect(cmdAdd, &QPushButton::clicked, this, &frmDeviceConfig::add);
    connect(cmdDelete, &QPushButton::clicked, this, &frmDeviceConfig::remove);
    connect(cmdOK, &QPushButton::clicked, this, &frmDeviceConfig::ok);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDeviceConfig::reject);
}

// Fills each combo from the form's choices, with the text shown and the value stored as item data.
// A list's index is therefore the position in Choices(field) that controls() reads back.
void frmDeviceConfig::fillLists() {
    const std::pair<QComboBox*, DeviceConfigForm::Field> lists[] = {
        {cboPort, DeviceConfigForm::PortField},
        {cboBaud, DeviceConfigForm::BaudField},
        {cboParity, DeviceConfigForm::ParityField},
        {cboDataBits, DeviceConfigForm::DataBitsField},
        {cboStopBits, DeviceConfigForm::StopBitsField},
        {cboProtocol, DeviceConfigForm::ProtocolField},
        {cboTermination, DeviceConfigForm::TerminationField},
    };
    for (const auto& [list, field] : lists) {
        list->clear();
        for (const DeviceConfigForm::Choice& choice : mForm.Choices(field))
            list->addItem(choice.Text, choice.Value);
    }
}

// Loads the form's working list and rebuilds the rows, each tagged with its configuration ID.
void frmDeviceConfig::loadConfigurations() {
    mForm.Load();
    lstConfigurations->clear();
    for (const DeviceConfigForm::Entry& entry : mForm.Entries()) {
        auto* item = new QListWidgetItem(entry.Name, lstConfigurations);
        item->setData(Qt::UserRole, entry.ID);
    }
}

// Skipped while values are being put in. Otherwise Select receives the chosen row's ID together
// with the controls as they stand, and what it returns is shown under mLoading so the filling
// writes nothing back.
void frmDeviceConfig::selectConfiguration() {
    if (mLoading) return;
    const QListWidgetItem* item = lstConfigurations->currentItem();
    if (!item) return;
    mLoading = true;
    showControls(mForm.Select(item->data(Qt::UserRole).toInt(), controls()));
    mLoading = false;
}

void frmDeviceConfig::controlChanged() {
    // Nothing is written while loading, or while no configuration is current, as with an empty
    // list.
    if (mLoading || !mForm.CurrentID()) return;
    const DeviceConfigForm::Controls now = controls();
    mForm.UpdateCurrentDevice(now);
    // The row whose ID matches the current one takes the new name at once, so the list follows
    // typing in the name field.
    for (int row = 0; row < lstConfigurations->count(); ++row) {
        QListWidgetItem* item = lstConfigurations->item(row);
        if (item->data(Qt::UserRole).toInt() == *mForm.CurrentID()) item->setText(now.Name);
    }
}

// The form creates the entry from the current time and fills `shown` with its controls. The row is
// added and made current under mLoading, so selectConfiguration does not select it through the
// form again. The name is then selected for overtyping.
void frmDeviceConfig::add() {
    DeviceConfigForm::Controls shown;
    const DeviceConfigForm::Entry entry = mForm.Add(QTime::currentTime(), &shown);
    mLoading = true;
    auto* item = new QListWidgetItem(entry.Name, lstConfigurations);
    item->setData(Qt::UserRole, entry.ID);
    lstConfigurations->setCurrentItem(item);
    showControls(shown);
    mLoading = false;
    // Editing is switched on here because the list may have been empty before.
    setEditingEnabled(true);
    txtName->setFocus();
    txtName->selectAll();
}

void frmDeviceConfig::remove() {
    const auto current = mForm.CurrentID();
    if (!current) return;
    // Delete gives the ID to show next, or nothing once the list is empty.
    const std::optional<qint32> next = mForm.Delete();
    // The row is removed under mLoading, so the current-row change the removal causes does not
    // select through the form.
    mLoading = true;
    for (int row = 0; row < lstConfigurations->count(); ++row) {
        if (lstConfigurations->item(row)->data(Qt::UserRole).toInt() == *current) {
            delete lstConfigurations->takeItem(row);
            break;
        }
    }
    mLoading = false;
    // With an entry left, selectEntry shows it even if the removal already made its row current.
    // Otherwise the controls return to the form's initial values with editing off.
    setEditingEnabled(next.has_value());
    if (next) {
        selectEntry(*next);
    } else {
        mLoading = true;
        showControls(mForm.Initial());
        mLoading = false;
    }
}

void frmDeviceConfig::ok() {
    // Save gives nothing on success, and the dialog then closes through accept. Otherwise it gives
    // a refusal with text number, argument and configuration ID.
    const auto refusal = mForm.Save();
    if (!refusal) {
        accept();
        return;
    }
    // The operator mends the name (or cancels); nothing was stored.
    const qint32 language = MessageLanguage();
    Message message;
    message.number = refusal->TextNumber;
    message.text = FStr(shellTexts(), language, refusal->TextNumber, refusal->Argument);
    // Titled with text 701, the same number as the window caption.
    message.title = FStr(shellTexts(), language, 701);
    message.icon = MessageIcon::Warning;
    message.buttons = MessageButtons::Ok;
    mPresenter.show(message);
    // For every refusal but text 746, the configuration named in the refusal is selected and its
    // name highlighted.
    if (refusal->TextNumber != 746) {
        selectEntry(refusal->ID);
        txtName->setFocus();
        txtName->selectAll();
    }
}

// Every close passes here, OK, Cancel and Escape alike, since accept and reject both end in done.
void frmDeviceConfig::done(int result) {
    QDialog::done(result);
    // Unsaved changes are dropped: the list in memory equals the store again.
    mDevices.Load();
}

// Name, port and timeout are read as typed; the lists are read as indices into the form's choices.
DeviceConfigForm::Controls frmDeviceConfig::controls() const {
    DeviceConfigForm::Controls c;
    c.Name = txtName->text();
    c.Port = cboPort->currentText();
    c.Baud = cboBaud->currentIndex();
    c.Parity = cboParity->currentIndex();
    c.DataBits = cboDataBits->currentIndex();
    c.StopBits = cboStopBits->currentIndex();
    c.Protocol = cboProtocol->currentIndex();
    c.Termination = cboTermination->currentIndex();
    c.Timeout = txtTimeout->text();
    return c;
}

void frmDeviceConfig::showControls(const DeviceConfigForm::Controls& c) {
    txtName->setText(c.Name);
    // The match is exact and case-sensitive, so "COM3" and "com3" count as different ports.
    const int port = cboPort->findText(c.Port, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A path not in the list is shown with no entry selected, so that picking any entry takes.
    cboPort->setCurrentIndex(port);
    // The edit text is set after the index, because setting the index replaces the edit text with
    // that item's text.
    cboPort->setEditText(c.Port);
    cboBaud->setCurrentIndex(c.Baud);
    cboParity->setCurrentIndex(c.Parity);
    cboDataBits->setCurrentIndex(c.DataBits);
    cboStopBits->setCurrentIndex(c.StopBits);
    cboProtocol->setCurrentIndex(c.Protocol);
    cboTermination->setCurrentIndex(c.Termination);
    txtTimeout->setText(c.Timeout);
}

// Only the two setting groups and Delete are switched; Add and the list stay usable, so a first
// configuration can be created.
void frmDeviceConfig::setEditingEnabled(bool enabled) {
    fraGeneral->setEnabled(enabled);
    fraCommunication->setEnabled(enabled);
    cmdDelete->setEnabled(enabled);
}

// Finds the row by ID and selects it; an ID with no row changes nothing.
void frmDeviceConfig::selectEntry(qint32 id) {
    for (int row = 0; row < lstConfigurations->count(); ++row) {
        if (lstConfigurations->item(row)->data(Qt::UserRole).toInt() == id) {
            // Shown even when the row was current already (after a deletion it may be).
            mLoading = true;
            // The row change is muted and selectConfiguration is then called directly, so the
            // entry is shown exactly once whether or not the row changed.
            lstConfigurations->setCurrentRow(row);
            mLoading = false;
            selectConfiguration();
            return;
        }
    }
}
