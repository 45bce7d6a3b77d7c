#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include "hrv2100_export.h"

// The measurement database of newer firmware arrives as S-record lines whose bytes form a tagged image.
// Everything here is pure: bytes in, records out.

// Date-times of the instrument are wall-clock values without a zone; they are carried as UTC so that
// no daylight-saving rule of this machine can move them.
HRV2100_EXPORT QDateTime instrumentDateTime(qint64 secondsSince2000);
HRV2100_EXPORT QDateTime instrumentTimeStamp(quint32 stamp);
// The angle byte as text: 229 → "2.29", 5 → "0.05".
HRV2100_EXPORT QString angleText(quint8 angle);
// Hexadecimal digits to a number; a character that is no digit counts as 0.
HRV2100_EXPORT quint32 HexValue(QStringView text);

// Image bytes by address; grows in steps of 10000 bytes.
class HRV2100_EXPORT ImageBuffer {
public:
    void StoreImageByte(quint32 address, quint8 byte);
    qsizetype usedSize() const { return mUsed; }
    const QByteArray& bytes() const { return mBytes; }
    void clear();

private:
    QByteArray mBytes;
    qsizetype mUsed = 0;
};

enum SRecordStatus : int {
    SREC_OK = 0,
    SREC_NOT_A_RECORD = -1,
    SREC_BAD_CHECKSUM = -2,
    SREC_TOO_SHORT_FOR_COUNT = -3,
    SREC_TYPE_NOT_ACCEPTED = -4,
    SREC_SHORT_24BIT = -5,
    SREC_SHORT_16BIT = -6,
};

// Checks one S-record line and stores its data bytes (types 1 and 2) or header text (type 0).
HRV2100_EXPORT int ParseSRecordLine(QStringView line, ImageBuffer& image, QString& headerText);

struct CachedRecord {
    bool Deleted = false;
    qint32 RecordNumber = 0;
    QDateTime SeriesTime;
    QDateTime Time;
    qint16 RL = 0;
    qint16 Qd = 0;
    qint16 AverageCounter = 0;
    QString Location, Street, Remark, Operator, km, Section, Line, Direction, Typ, Standard;
    QString GPSB, GPSL;
    qint32 Color = 0;
    QString Angle;
    qint16 Temperature = 0;
    qint16 Humidity = 0;
    bool Has15mData = false;
    bool Is15m = false;
    qint32 CalibColor = 0;
};

struct DecodedImage {
    QList<CachedRecord> records;
    bool has15mData = false;
    // Decoding stopped at a damaged entry; the records before it are kept.
    bool formatError = false;
};

HRV2100_EXPORT DecodedImage DecodeDatabaseImage(const QByteArray& image, qsizetype usedSize);
