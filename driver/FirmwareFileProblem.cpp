/*
 * Turns a firmware file problem into one English sentence, filling in the line number, address
 * range or identification that its kind needs. Addresses print as upper-case hexadecimal with at
 * least four digits.
 */
#include "FirmwareFileProblem.h"

#include "FirmwareImage.h"

namespace {

// Example: 0xAB prints as "0x00AB" and 0x7FFFF as "0x7FFFF"; rightJustified pads but never cuts,
// so wider values simply grow.
QString hex(qint64 address) {
    return QStringLiteral("0x") + QString::number(address, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

}  // namespace

QString FirmwareFileProblem::text() const {
    switch (kind) {
        case Kind::None:
            return {};
        case Kind::NotFound:
            return QStringLiteral("the file does not exist");
        case Kind::UnknownKind:
            return QStringLiteral(
                "the file is neither an S-record file (.a20 beginning with \"S\") nor a binary firmware file "
                "(.fwb)");
        case Kind::Unreadable:
            return QStringLiteral("the file could not be read");
        case Kind::DamagedLine:
            return QStringLiteral("line %1 is damaged (its length, a character or its checksum is wrong)")
                .arg(line);
        case Kind::DataAfterEnd:
            return QStringLiteral("line %1 holds data after the end record").arg(line);
        case Kind::NoEndRecord:
            return QStringLiteral(
                "the file ends without an end record (S7, S8 or S9) after its data: it may be cut short");
        case Kind::NoData:
            return QStringLiteral("the file holds no firmware data");
        // The area ends at kFlashEnd - 1 because kFlashEnd is the first address the flash lacks;
        // with the shown constants the range reads 0x4000 to 0x7FFFF.
        case Kind::OutsideArea:
            return QStringLiteral("its data reach from %1 to %2, beyond the application area (%3 to %4)")
                .arg(hex(first), hex(last), hex(FirmwareImage::kApplicationStart),
                     hex(FirmwareImage::kFlashEnd - 1));
        case Kind::DamagedBinary:
            return QStringLiteral("the binary file is cut short or its checksum does not match its data");
        case Kind::ForeignFamily:
            return QStringLiteral(
                       "its identification \"%1\" is not firmware of the HRV 2100+, HRV 2600 or HPV 2630")
                .arg(identification);
    }
    // Reached only for a value outside the enumeration, which then reads as no problem at all.
    return {};
}
