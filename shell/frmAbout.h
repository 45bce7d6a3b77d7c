#pragma once

#include <QDialog>

class CInstalledModules;
class QLabel;
class QPushButton;
class QTreeWidget;

// "About Lumora Tools": brand, notices and the versions of the shell, the drivers and the add-ins.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(const CInstalledModules& modules, qint32 vendor, QWidget* parent = nullptr);

    QLabel* imgBrand = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblLegal = nullptr;
    QLabel* lblHeading = nullptr;
    QTreeWidget* tvwVersions = nullptr;
    QLabel* lblNotice1 = nullptr;
    QLabel* lblNotice2 = nullptr;
    QPushButton* cmdClose = nullptr;
};
