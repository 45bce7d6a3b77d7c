/*
 * A plugin that loads normally and makes the add-in FBLU, which brings its own small PNG icon
 * instead of the made-up icon text TestAddIn uses when given none. It lets a test see how the
 * shell handles a picture smaller than the size it shows add-ins at.
 */
#include <QObject>

#include "AddInPlugin.h"
#include "TestAddIn.h"

namespace {
// A 16 x 16 PNG, smaller than the shell shows its add-ins.
const QByteArray kSmallPicture(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x10\x00\x00\x00\x10"
    "\x08\x06\x00\x00\x00\x1f\xf3\xff\x61\x00\x00\x00\x19\x49\x44\x41\x54\x78\xda\x63\x50\x68\x38\xf0"
    "\x9f\x12\xcc\x30\x6a\xc0\xa8\x01\xa3\x06\x0c\x17\x03\x00\xd5\xb1\x5f\x1f\x95\xbb\xc1\xe4\x00\x00"
    "\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    82);
}  // namespace

class FlashAddIn : public QObject, public AddInPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LumoraAddInPlugin_iid FILE "FlashAddIn.json")
    Q_INTERFACES(AddInPlugin)
public:
    std::unique_ptr<AddIn> CreateAddIn() override {
        // kSmallPicture is built with an explicit length because its bytes contain zeros, which
        // would otherwise cut the array short at the first one.
        return std::make_unique<TestAddIn>(QStringLiteral("Flash add-in"), QStringLiteral("Flash-Add-in"),
                                           QStringLiteral("FBLU"), QStringLiteral("Add-in flash"),
                                           kSmallPicture);
    }
};

#include "FlashAddIn.moc"
