#pragma once

#include <QDialog>

#include "DeviceConfigForm.h"

class CDevices;
class MessagePresenter;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Manage device configurations": adds, edits and deletes the interface configurations; only OK
// stores them, and whenever it closes the list is read back from the store.
class frmDeviceConfig : public QDialog {
    Q_OBJECT
public:
    frmDeviceConfig(CDevices& devices, MessagePresenter& presenter, QWidget* parent = nullptr);

    void done(int result) override;

    // The controls, for the tests.
    QListWidget* lstConfigurations = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QGroupBox* fraGeneral = nullptr;
    QGroupBox* fraCommunication = nullptr;
    QLineEdit* txtName = nullptr;
    QComboBox* cboPort = nullptr;
    QComboBox* cboBaud = nullptr;
    QComboBox* cboParity = nullptr;
    QComboBox* cboDataBits = nullptr;
    QComboBox* cboStopBits = nullptr;
    QComboBox* cboProtocol = nullptr;
    QComboBox* cboTermination = nullptr;
    QLineEdit* txtTimeout = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void buildControls();
    void fillLists();
    void loadConfigurations();
    void selectConfiguration();
    void controlChanged();
    void add();
    void remove();
    void ok();
    DeviceConfigForm::Controls controls() const;
    void showControls(const DeviceConfigForm::Controls& controls);
    void setEditingEnabled(bool enabled);
    void selectEntry(qint32 id);

    CDevices& mDevices;
    MessagePresenter& mPresenter;
    DeviceConfigForm mForm;
    // Set while values are put into the controls, so that no control writes back.
    bool mLoading = false;
};
