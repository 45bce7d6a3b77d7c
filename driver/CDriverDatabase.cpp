// The measurement database: direct commands for older firmware, the downloaded image for newer.

#include "CDriver.h"
#include "DriverInternals.h"
#include "FlowControl.h"
#include "ImageReception.h"
#include "NumberText.h"

namespace {

// Truncates toward zero and clamps to the qint32 range: "12.7" gives 12, "-3.9" gives -3, and
// "3e10" gives 2147483647.
qint32 wholeNumber(const QString& text) {
    const double v = leadingNumber(text);
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? -2147483647 - 1 : static_cast<qint32>(v);
}

// The text form of a series time stamp in the command that deletes a series.
QString seriesTimeText(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The identification in the reply to "GD 0": its first field is "GD0", a separator and the number.
std::optional<qint32> identificationIn(const QStringList& fields) {
    // The prefix check needs only the first field; "GD0 1234" gives 1234, because mid(4) skips the
    // three letters and the separator.
    const QString first = CDriver::field(fields, 0);
    if (fields.isEmpty() || !first.startsWith(QLatin1String("GD0"))) return std::nullopt;
    return wholeNumber(first.mid(4));
}

// Keeps the clock's date and time digits but labels them UTC without converting them, so simulated
// records carry the same wall-clock time on every machine.
QDateTime simulationNow(const Clock& clock) {
    const QDateTime now = clock.now();
    return QDateTime(now.date(), now.time(), Qt::UTC);
}

}  // namespace

// The leading number is narrowed from double to float, so precision beyond float is lost.
float CDriver::CFloat(const QString& text) { return static_cast<float>(leadingNumber(text)); }

// Resets every cache member, including pinned, the identification and the undecodable note, so the
// next check downloads again.
void CDriver::clearDatabaseCache() { mCache = RecordCache{}; }

template <typename Result>
Result CDriver::databaseCount(const char* operation, int fieldIndex, Result simulated) {
    // Every caller that takes the busy flag refuses a second operation while one is running, and
    // reports it through Busy instead; this one returns 0.
    if (mBusyOperation) {
        emit Busy();
        return 0;
    }
    // Sets the busy flag for the rest of this call and clears it on every exit, including
    // exceptions caught by guarded.
    BusyScope busy(mBusyOperation);
    Result result = 0;
    // The result stays 0 when guarded catches an error or the instrument sends no fields.
    guarded(operation, [&] {
        if (mFirmwareV2) {
            // With newer firmware, size and record count are both the number of decoded records;
            // the cache is checked first unless it is pinned.
            if (mCache.pinned || CheckDatabaseCache()) result = static_cast<Result>(mCache.records.size());
        } else if (mSimulation) {
            result = simulated;
        } else {
            QStringList fields;
            // fieldIndex chooses which field of the "DS" reply is read: field 1 for the size,
            // field 0 for the record count.
            if (Execute(QStringLiteral("DS"), fields, true) > 0)
                result = wholeNumber(field(fields, fieldIndex));
        }
    });
    return result;
}

qint32 CDriver::GetDatabaseSize() { return databaseCount<qint32>("GetDatabaseSize", 1, 800); }

qint32 CDriver::GetDatabaseRecordCount() { return databaseCount<qint32>("GetDatabaseRecordCount", 0, 5); }

// An index outside the cache leaves Fields as the caller passed them, because recordFromCache
// returns early.
void CDriver::GetDatabaseRecord(qint32 Record, DatabaseRecord& Fields) {
    if (mBusyOperation) {
        emit Busy();
        return;
    }
    BusyScope busy(mBusyOperation);
    guarded("GetDatabaseRecord", [&] {
        if (mFirmwareV2) {
            if (!mCache.pinned) CheckDatabaseCache();
            recordFromCache(Record, Fields);
        } else if (mSimulation) {
            simulatedRecord(Record, Fields);
        } else {
            recordFromInstrument(Record, Fields);
        }
    });
}

void CDriver::GetDatabaseRecord(qint32 Record, bool& Deleted, QDateTime& DateTime, float& Qd, float& RL,
                                qint32& AverageCounter, QString& Location, QString& Street, QString& Remark,
                                QString& Operator, QString& km, QString& Section, QString& Line,
                                QString& Direction, QString& Typ, QString& Standard, QString* GPSB,
                                QString* GPSL, QString* tempC, QString* rH, QString* Color, QString* RL15m,
                                QString* Angle, QString* CalibColor, QString* aux1, QString* aux2,
                                QString* aux3, QString* aux4, QString* aux5, QString* aux6) {
    // The record starts as a copy of the caller's values, so any member the chosen source leaves
    // untouched is handed back unchanged.
    DatabaseRecord r{Deleted,  DateTime, Qd,        RL,       AverageCounter,
                     Location, Street,   Remark,    Operator, km,
                     Section,  Line,     Direction, Typ,      Standard,
                     {},       {},       {},        {},       {},
                     {},       {},       {},        {},       {},
                     {},       {},       {},        {}};
    // The optional outputs line up slot by slot with the record members in fields; a null pointer
    // skips that slot both when copying in and when copying back.
    QString* optional[] = {GPSB,       GPSL, tempC, rH,   Color, RL15m, Angle,
                           CalibColor, aux1, aux2,  aux3, aux4,  aux5,  aux6};
    QString* fields[] = {&r.GPSB,       &r.GPSL, &r.tempC, &r.rH,   &r.Color, &r.RL15m, &r.Angle,
                         &r.CalibColor, &r.aux1, &r.aux2,  &r.aux3, &r.aux4,  &r.aux5,  &r.aux6};
    for (size_t i = 0; i < std::size(fields); ++i)
        if (optional[i]) *fields[i] = *optional[i];
    GetDatabaseRecord(Record, r);
    Deleted = r.Deleted;
    DateTime = r.DateTime;
    Qd = r.Qd;
    RL = r.RL;
    AverageCounter = r.AverageCounter;
    Location = r.Location;
    Street = r.Street;
    Remark = r.Remark;
    Operator = r.Operator;
    km = r.km;
    Section = r.Section;
    Line = r.Line;
    Direction = r.Direction;
    Typ = r.Typ;
    Standard = r.Standard;
    for (size_t i = 0; i < std::size(fields); ++i)
        if (optional[i]) *optional[i] = *fields[i];
}

// Any index gets default values one day back; only 0 to 4 then move back 1 to 5 days and get
// measurements, with record 0 alone reading 1.37 and 1.02.
void CDriver::simulatedRecord(qint32 record, DatabaseRecord& r) const {
    const QDateTime now = simulationNow(*mClock);
    r.DateTime = now.addDays(-1);
    r.Qd = 0;
    r.RL = 0;
    r.AverageCounter = 0;
    r.Location = QStringLiteral("Arnfeld");
    r.Street = QStringLiteral("Lindenstr. 18");
    r.Remark = QStringLiteral("OK !");
    r.Operator = QStringLiteral("Pelko");
    r.km = QStringLiteral("10");
    r.Section = QStringLiteral("2");
    r.Line = QStringLiteral("Rand");
    r.Direction = QStringLiteral("Nord");
    r.Typ = QStringLiteral("1");
    r.Standard.clear();
    r.RL15m.clear();
    for (QString* aux : {&r.aux1, &r.aux2, &r.aux3, &r.aux4, &r.aux5, &r.aux6}) aux->clear();
    // Index 7 returns here with yesterday's date, zero values and a counter of 0.
    if (record < 0 || record > 4) return;
    r.DateTime = now.addDays(-(record + 1));
    r.Qd = record == 0 ? 1.37f : 1.0f;
    r.RL = record == 0 ? 1.02f : 1.0f;
    r.AverageCounter = 1;
}

void CDriver::recordFromInstrument(qint32 record, DatabaseRecord& r) {
    QStringList f;
    // No reply fields leaves the record unchanged.
    if (Execute(QStringLiteral("GM %1").arg(record), f, false) == 0) return;
    auto text = [&f](int i) { return TrimValue(field(f, i)); };
    // The first field still carries the echoed command.
    const qint32 days = wholeNumber(field(f, 0).mid(3));
    const qint32 seconds = wholeNumber(field(f, 1));
    r.AverageCounter = wholeNumber(field(f, 4));
    // A slot whose time and counter are all zero is treated as deleted.
    r.Deleted = days == 0 && seconds == 0 && r.AverageCounter == 0;
    // Widened to 64 bits before multiplying: 30000 days is 2592000000 seconds, beyond qint32.
    r.DateTime = instrumentDateTime(static_cast<qint64>(days) * 86400 + seconds);
    r.Qd = CFloat(field(f, 2));
    r.RL = CFloat(field(f, 3));
    QString* texts[] = {&r.Location, &r.Street, &r.Remark,    &r.Operator, &r.km,
                        &r.Section,  &r.Line,   &r.Direction, &r.Typ,      &r.Standard};
    for (int i = 0; i < 10; ++i) *texts[i] = text(5 + i);
    // The reply carries longitude before latitude, the reverse of the record's member order;
    // Color, Angle and CalibColor are not set from this reply.
    r.GPSL = text(15);
    r.GPSB = text(16);
    r.tempC = text(17);
    r.rH = text(18);
    r.RL15m = text(19);
    QString* aux[] = {&r.aux1, &r.aux2, &r.aux3, &r.aux4, &r.aux5, &r.aux6};
    for (int i = 0; i < 6; ++i) *aux[i] = text(20 + i);
}

void CDriver::recordFromCache(qint32 record, DatabaseRecord& r) const {
    if (record < 0 || record >= mCache.records.size()) return;
    const CachedRecord& c = mCache.records[record];
    const QString degree(QChar(0xB0));
    r.Deleted = c.Deleted;
    r.DateTime = c.Time;
    r.Qd = c.Qd;
    // A 15 m measurement moves its value into the RL15m text and reports RL as 0; every other
    // record keeps RL and gets "0" as RL15m.
    const bool fifteenMetres = mCache.has15mData && c.Is15m;
    r.RL = fifteenMetres ? 0 : c.RL;
    r.RL15m = fifteenMetres ? QString::number(c.RL) : QStringLiteral("0");
    r.AverageCounter = c.AverageCounter;
    r.Location = c.Location;
    r.Street = c.Street;
    r.Remark = c.Remark;
    r.Operator = c.Operator;
    r.km = c.km;
    r.Section = c.Section;
    r.Line = c.Line;
    r.Direction = c.Direction;
    r.Typ = c.Typ;
    r.Standard = c.Standard;
    // The degree sign is appended only to non-empty coordinates, so a missing position stays
    // empty.
    r.GPSB = c.GPSB.isEmpty() ? QString() : c.GPSB + degree;
    r.GPSL = c.GPSL.isEmpty() ? QString() : c.GPSL + degree;
    r.tempC = QString::number(c.Temperature);
    r.rH = QString::number(c.Humidity);
    r.Color = QString::number(c.Color);
    r.Angle = c.Angle;
    r.CalibColor = QString::number(c.CalibColor);
    // Images carry no aux fields, so any values the caller passed in are cleared.
    for (QString* aux : {&r.aux1, &r.aux2, &r.aux3, &r.aux4, &r.aux5, &r.aux6}) aux->clear();
}

void CDriver::RemoveDatabaseRecord(qint32 Record, bool RefreshDatabaseAfterRemove) {
    if (mBusyOperation) {
        emit Busy();
        return;
    }
    // The busy flag must be released before RefreshDatabase runs, because RefreshDatabase refuses
    // to start while it is set; this block ends the BusyScope first, and only then is refresh
    // acted on.
    bool refresh = false;
    {
        BusyScope busy(mBusyOperation);
        guarded("RemoveDatabaseRecord", [&] {
            if (mFirmwareV2) {
                // A pinned cache was checked when it was pinned; the series are named by their time, so
                // deleting one shifts nothing that a later deletion names.
                if (!mCache.pinned) CheckDatabaseCache();
                // Stops when the last query gave no reply fields or the index lies outside the
                // cache.
                if (mCache.lastQueryFields < 1 || Record < 0 || Record >= mCache.records.size()) return;
                // Series are deleted whole; of a database known only in part, one may hold unseen records.
                if (mCache.shortfall != RSP_OK) return;
                // A record already marked needs no second "CD".
                if (mCache.records[Record].Deleted) return;
                // The instrument deletes whole series; mark every record of this one.
                const QDateTime series = mCache.records[Record].SeriesTime;
                for (CachedRecord& c : mCache.records)
                    if (c.SeriesTime == series) c.Deleted = true;
                // With newer firmware no refresh follows, whatever RefreshDatabaseAfterRemove
                // asks; the series stays marked in the cache.
                Send(QStringLiteral("CD ") + seriesTimeText(series), false, true, true);
                return;
            }
            refresh = RefreshDatabaseAfterRemove;
            // In simulation nothing is sent, but a requested refresh still runs.
            if (!mSimulation) Send(QStringLiteral("CM %1").arg(Record), true, true, true);
        });
    }
    if (refresh) RefreshDatabase();
}

void CDriver::RefreshDatabase() {
    if (mBusyOperation) {
        emit Busy();
        return;
    }
    BusyScope busy(mBusyOperation);
    guarded("RefreshDatabase", [&] {
        // "CD" gets no reply: the database's identification, asked for again, is the only sign that the
        // instrument acted on it, and a changed image is fetched so that the cache shows what is left (a
        // pinned one stays as it is until it is let go).
        if (mFirmwareV2 && mCache.pinned)
            askIdentification();
        else if (mFirmwareV2)
            CheckDatabaseCache();
        else if (!mSimulation)
            Send(QStringLiteral("PM"), true, true, true);
    });
}

// Unlike the other database calls this one takes no busy flag; it answers false for older firmware
// or when the last query carried no fields.
bool CDriver::G15mV2() {
    bool result = false;
    guarded("G15mV2", [&] {
        if (!mFirmwareV2) return;
        if (!mCache.pinned) CheckDatabaseCache();
        if (mCache.lastQueryFields > 0) result = mCache.has15mData;
    });
    return result;
}

// Returns true when the reply carried an identification, even if a download then failed.
bool CDriver::CheckDatabaseCache() {
    bool carried = false;
    guarded("CheckDatabaseCache", [&] {
        QStringList fields;
        mCache.lastQueryFields = Execute(QStringLiteral("GD 0"), fields, true);
        const std::optional<qint32> reported = identificationIn(fields);
        if (!reported) return;
        carried = true;
        const qint32 identification = *reported;
        // An unchanged identification means the cache already holds this image.
        if (identification == mCache.identification) return;
        // Skips the download when this same identification already arrived whole but undecodable,
        // since fetching it again would give the same bytes.
        if (!mCache.undecodable || *mCache.undecodable != identification) {
            // The identification doubles as the expected image size, used for progress and by the
            // reception; keepImage stores the received size as the identification.
            mCache.announcedSize = identification;
            DownloadDatabaseImage();
            if (mCache.arrivedUndecodable) mCache.undecodable = identification;
        }
        // The records before a fault stay readable, but no caller may take them for the whole database:
        // an export would delete series it never saw in full.
        if (mCache.shortfall != RSP_OK) {
            // The shortfall is reported on every check, including those that download nothing.
            mResponseCode = mCache.shortfall;
            mSuccess = false;
            emit CommunicationError();
        }
    });
    return carried;
}

bool CDriver::PinDatabaseCache() {
    if (mBusyOperation) {
        emit Busy();
        return false;
    }
    BusyScope busy(mBusyOperation);
    // Older firmware has no image to pin, so it counts as pinned.
    bool pinned = !mFirmwareV2;
    guarded("PinDatabaseCache", [&] {
        if (!mFirmwareV2) return;
        // Unpinned first, so a check that fails or throws leaves the cache unpinned.
        mCache.pinned = false;
        // Records of an image known only in part must not stand for the database for a whole batch.
        pinned = CheckDatabaseCache() && mCache.shortfall == RSP_OK;
        mCache.pinned = pinned;
    });
    return pinned;
}

std::optional<qint32> CDriver::QueryDatabaseIdentification() {
    if (mBusyOperation) {
        emit Busy();
        return std::nullopt;
    }
    BusyScope busy(mBusyOperation);
    std::optional<qint32> result;
    guarded("QueryDatabaseIdentification", [&] {
        if (mFirmwareV2) result = askIdentification();
    });
    return result;
}

// Asks only; the cache is left as it is.
std::optional<qint32> CDriver::askIdentification() {
    QStringList fields;
    Execute(QStringLiteral("GD 0"), fields, true);
    return identificationIn(fields);
}

void CDriver::DownloadDatabaseImage() {
    // The reception gets the header text and size of the last image.
    ImageReception reception(mCache.headerText, mCache.announcedSize);
    if (Send(QStringLiteral("GD 1"), false, true, true)) {
        bool paused = false;
        // A read error caught here yields an empty line for the reception.
        auto nextLine = [this] {
            QString line;
            guarded("DownloadDatabaseImage", [&] { line = QString::fromLatin1(mPort->readLine()); });
            LogReceive(line);
            return line;
        };
        // Each line received goes to the reception until it reports that no more are wanted.
        while (reception.feed(nextLine())) {
            if (mCache.announcedSize)
                emit DatabaseImageProgress(reception.image().usedSize(), *mCache.announcedSize);
            // Lets pending events run between lines, so progress signals reach their receivers
            // while the download runs.
            mClock->processEvents();
            guarded("DownloadDatabaseImage", [&] {
                // XOFF pauses the instrument when too many bytes wait in the port and XON resumes
                // it.
                switch (FlowControl::next(paused, mPort->bytesWaiting())) {
                    case FlowControl::Action::Resume:
                        mPort->write(QByteArray(1, FlowControl::kXon));
                        paused = false;
                        break;
                    case FlowControl::Action::Pause:
                        mPort->write(QByteArray(1, FlowControl::kXoff));
                        paused = true;
                        break;
                    case FlowControl::Action::None:
                        break;
                }
            });
        }
        // Never leave the instrument paused.
        if (paused) guarded("DownloadDatabaseImage", [&] { mPort->write(QByteArray(1, FlowControl::kXon)); });
    }
    // Runs even when "GD 1" could not be sent, so the cache always reflects this attempt.
    keepImage(reception);
}

void CDriver::keepImage(const ImageReception& reception) {
    const ImageBuffer& image = reception.image();
    DecodedImage decoded = DecodeDatabaseImage(image.bytes(), image.usedSize());
    // Clearing the cache also drops pinned and the undecodable note; only the query field count is
    // carried over.
    const int queryFields = mCache.lastQueryFields;
    clearDatabaseCache();
    mCache.lastQueryFields = queryFields;
    mCache.headerText = reception.headerText();
    mCache.records = std::move(decoded.records);
    mCache.has15mData = decoded.has15mData;
    const bool intact = reception.intact();
    // A damaged image leaves the identification at 0, so a later check looks again. One that arrived
    // whole would only arrive damaged again; one cut short or garbled by the line is worth another try.
    if (!decoded.formatError && intact) mCache.identification = static_cast<qint32>(image.usedSize());
    mCache.arrivedUndecodable = decoded.formatError && intact;
    // Incomplete reception gives RSP_TIMEOUT; complete but damaged or undecodable gives
    // RSP_PROTOCOL; otherwise RSP_OK.
    mCache.shortfall = !reception.complete()            ? RSP_TIMEOUT
                       : !intact || decoded.formatError ? RSP_PROTOCOL
                                                        : RSP_OK;
}
