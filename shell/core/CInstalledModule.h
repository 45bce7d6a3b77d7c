#pragma once

#include <QString>
#include <QtGlobal>

// One entry of the registry's module list, with what its module reported about itself.
class CInstalledModule {
public:
    enum Type : qint32 { Driver = 1, AddIn = 2 };

    qint32 ID() const { return mID; }
    void setID(qint32 id) { mID = id; }
    QString ModuleName() const { return mModuleName; }
    void setModuleName(const QString& name) { mModuleName = name; }
    QString ClassName() const { return mClassName; }
    void setClassName(const QString& name) { mClassName = name; }
    QString Version() const { return mVersion; }
    void setVersion(const QString& version) { mVersion = version; }
    // 1 driver, 2 add-in; other values are kept but mean nothing.
    qint32 ModuleType() const { return mModuleType; }
    void setModuleType(qint32 type) { mModuleType = type; }
    QString ModuleCode() const { return mModuleCode; }
    void setModuleCode(const QString& code) { mModuleCode = code; }

private:
    qint32 mID = 0;
    QString mModuleName;
    QString mClassName;
    QString mVersion;
    qint32 mModuleType = 0;
    QString mModuleCode;
};
