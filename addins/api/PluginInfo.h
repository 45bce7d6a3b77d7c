#pragma once

#include <QString>

// What a plugin file says about itself in its metadata, read before the library is loaded.
struct PluginInfo {
    QString FileName;
    QString ClassName;
    QString ModuleCode;
    QString Version;
};
