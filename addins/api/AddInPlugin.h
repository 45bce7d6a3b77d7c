#pragma once

#include <QtPlugin>
#include <memory>

#include "AddIn.h"

// The root object of an add-in plugin: it creates the add-in objects. Its JSON metadata names the
// class ("ClassName"), the module code ("ModuleCode") and the version ("Version"), readable without
// loading the library.
class AddInPlugin {
public:
    virtual ~AddInPlugin() = default;
    virtual std::unique_ptr<AddIn> CreateAddIn() = 0;
};

#define LumoraAddInPlugin_iid "com.tessaly.lumora.AddInPlugin/1"
Q_DECLARE_INTERFACE(AddInPlugin, LumoraAddInPlugin_iid)
