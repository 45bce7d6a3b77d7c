#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// "Options": the language of the shell; OK makes the chosen one current.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);

    QComboBox* cboLanguage = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void ok();
};
