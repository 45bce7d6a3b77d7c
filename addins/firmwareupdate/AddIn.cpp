#include "AddIn.h"

#include <QFile>

#include "LibraryLanguage.h"
#include "LumoraVersion.h"
#include "frmMain.h"

namespace LumoraFirmwareUpdate {

AddIn::AddIn(std::shared_ptr<const WizardEnvironment> environment) : mEnvironment(std::move(environment)) {}

void AddIn::setLanguage(qint32 Language) { setLibraryLanguage(Language); }

QString AddIn::Caption() const { return addInText(101); }

QString AddIn::Description() const { return addInText(102); }

QString AddIn::Version() const {
    return QStringLiteral("%1.%2.%3")
        .arg(LUMORA_VERSION_MAJOR)
        .arg(LUMORA_VERSION_MINOR)
        .arg(LUMORA_VERSION_REVISION);
}

QString AddIn::Copyright() const { return QStringLiteral("Copyright \u00A9 2026 Tessaly GmbH"); }

QByteArray AddIn::Icon() const {
    // The wizard window's icon; none while the picture is not built in.
    QFile picture(QStringLiteral(":/art/ADDIN_FLASH.png"));
    return picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray();
}

void AddIn::Run(CDriver* DriverObject) {
    const WizardEnvironment environment = mEnvironment ? *mEnvironment : systemEnvironment();
    frmMain wizard(environment);
    wizard.ShowDialog(DriverObject);
}

}  // namespace LumoraFirmwareUpdate
