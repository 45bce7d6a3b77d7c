#pragma once

#include <algorithm>
#include <optional>

#include "ClassFactory.h"

// The built plugins as the shell finds them.
class PluginLookup {
public:
    // The metadata of the plugin that creates `className`; none when no plugin does.
    static std::optional<PluginInfo> find(const ClassFactory& factory, const QString& className) {
        const QList<PluginInfo> plugins = factory.Plugins();
        const auto found = std::find_if(plugins.begin(), plugins.end(),
                                        [&](const PluginInfo& info) { return info.ClassName == className; });
        if (found == plugins.end()) return std::nullopt;
        return *found;
    }
};
