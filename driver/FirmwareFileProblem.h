#pragma once

#include <QString>

#include "hrv2100_export.h"

// Why a firmware file must not be written into an instrument, with what is needed to say where.
struct HRV2100_EXPORT FirmwareFileProblem {
    enum class Kind {
        None,
        NotFound,
        UnknownKind,    // neither ".a20" beginning with "S" nor ".fwb" with the magic number
        Unreadable,     // the file could not be opened or read
        DamagedLine,    // `line` fails the length, digit or checksum test
        DataAfterEnd,   // `line` holds data after the end record
        NoEndRecord,    // the file stops without "S7", "S8" or "S9": it may be cut short
        NoData,         // no data record at all
        OutsideArea,    // data from `first` to `last` reach below the application area or beyond the flash
        DamagedBinary,  // header, length or checksum of a binary file do not agree with its data
        ForeignFamily,  // `identification` names no instrument of this family
    };

    FirmwareFileProblem() = default;
    explicit FirmwareFileProblem(Kind k) : kind(k) {}

    Kind kind = Kind::None;
    qint64 line = 0;  // one-based
    qint64 first = 0;
    qint64 last = 0;
    QString identification;

    bool isNone() const { return kind == Kind::None; }
    // One English sentence for a message or a log.
    QString text() const;
};
