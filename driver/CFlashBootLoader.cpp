/*
 * Checks and converts firmware files for the boot loader, and turns every failure into an Error
 * signal plus the last error text. guarded runs each piece of work and maps serial-port, file and
 * other exceptions to error numbers. inspectFile judges a file's kind by its name, checks its
 * first bytes, loads it into mImage through the same open file and checks that the firmware
 * belongs to this family. GetFileInformation wraps this and erases mImage again, so
 * ConvertToBinaryFile loads the hex file a second time before writing the binary. Tracing sends
 * commands and replies to signals and, when a trace file is named, to that file.
 */
#include "CFlashBootLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtEndian>
#include <limits>

#include "DriverTexts.h"
#include "ErrorNumbers.h"
#include "FStr.h"
#include "FirmwareFile.h"
#include "FirmwareFileDialog.h"
#include "LoaderInternals.h"
#include "SRecordLoader.h"
#include "SafeFileWriter.h"
#include "TraceFile.h"

CFlashBootLoader::CFlashBootLoader(std::shared_ptr<SerialPort> port, std::shared_ptr<Clock> clock,
                                   qint32 language, QObject* parent)
    : QObject(parent), mPort(std::move(port)), mClock(std::move(clock)), mLanguage(language) {}

CFlashBootLoader::~CFlashBootLoader() = default;

// Returns true only when work finished without throwing; every caught exception sets
// mLastErrorText and emits Error with the operation's name.
bool CFlashBootLoader::guarded(const char* operation, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const SerialPortError& e) {
        mLastErrorText = e.description();
        emit Error(e.number(), e.description(), QLatin1String(operation));
    } catch (const LoaderFileError& e) {
        mLastErrorText = QString::fromUtf8(e.what());
        emit Error(kFileError, mLastErrorText, QLatin1String(operation));
    } catch (const std::exception& e) {
        mLastErrorText = QString::fromLocal8Bit(e.what());
        emit Error(kInternalError, mLastErrorText, QLatin1String(operation));
    } catch (...) {
        mLastErrorText = QStringLiteral("Internal error");
        emit Error(kInternalError, mLastErrorText, QLatin1String(operation));
    }
    return false;
}

QString CFlashBootLoader::text(int number) const { return FStr(driverTexts(), mLanguage, number); }

QString CFlashBootLoader::GetDownloadErrorText(qint32 enmDownloadError) const {
    // Codes outside the download-error range give an empty text.
    if (enmDownloadError < DLES_NO_ERROR || enmDownloadError > DLES_COMMUNICATION_ERROR) return {};
    return text(301 + enmDownloadError);
}

// ---- firmware files -------------------------------------------------------------------------

bool CFlashBootLoader::loadFile(const QString& fileName, qint32 type) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw LoaderFileError(QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()));
    return loadFile(file, type);
}

bool CFlashBootLoader::loadFile(QFile& file, qint32 type) {
    const QString fileName = file.fileName();
    if (type == FT_HEX) {
        SRecordLoader::Report report;
        // A failed S-record load records the loader's problem; a successful one is still rejected
        // when its lowest or highest address falls outside the writable area.
        if (!SRecordLoader::load(file, mImage, &report)) {
            mFileProblem = report.problem;
            return false;
        }
        // Data the download would not write must not be dropped without a word.
        mFileProblem = FirmwareFile::areaProblem(report.lowest, report.highest);
        return mFileProblem.isNone();
    }
    // Header, the largest image and its two trailing bytes: nothing beyond can belong to a firmware file.
    const QByteArray bytes =
        file.read(FirmwareFile::kHeaderSize + FirmwareImage::kSize + FirmwareFile::kTrailingBytes);
    if (file.error() != QFileDevice::NoError)
        throw LoaderFileError(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    return FirmwareFile::loadBinary(bytes, mImage, &mFileProblem);
}

bool CFlashBootLoader::inspectFile(const QString& fileName, qint32& type, qint32& size, QDateTime& date,
                                   QString& application, float& version) {
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile()) {
        mFileProblem = FirmwareFileProblem(FirmwareFileProblem::Kind::NotFound);
        return false;
    }

    // One open file for the kind, the content and its identification: a file replaced or removed meanwhile
    // cannot slip other bytes in than the ones checked.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw LoaderFileError(QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()));
    type = FirmwareFile::typeFromName(fileName);
    if (type == FT_HEX) {
        // An S-record file must begin with 'S', and a binary file with the four-byte little-endian
        // magic number; otherwise the kind is unknown.
        if (file.read(1) != "S") type = FT_UNKNOWN;
    } else if (type == FT_BIN) {
        const QByteArray magic = file.read(4);
        if (magic.size() != 4 || qFromLittleEndian<quint32>(magic.constData()) != FirmwareFile::kMagic)
            type = FT_UNKNOWN;
    }
    if (type == FT_UNKNOWN) {
        mFileProblem = FirmwareFileProblem(FirmwareFileProblem::Kind::UnknownKind);
        return false;
    }

    // Sizes beyond 2147483647 bytes are clamped to that value.
    size = static_cast<qint32>(qMin<qint64>(info.size(), std::numeric_limits<qint32>::max()));
    date = info.lastModified();
    // The kind check moved the read position, so loading starts again from the first byte.
    if (!file.seek(0))
        throw LoaderFileError(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    if (!loadFile(file, type)) return false;

    application = mImage.identification();
    version = FirmwareFile::versionOf(application);
    // The problem is reset after a successful load; only the family check can still set one.
    mFileProblem = {};
    if (FirmwareFile::isForThisFamily(application)) return true;
    mFileProblem.kind = FirmwareFileProblem::Kind::ForeignFamily;
    mFileProblem.identification = application;
    return false;
}

void CFlashBootLoader::GetFileInformation(const QString& FileName, bool& FileIsValid, qint32& FileType,
                                          qint32& FileSize, QDateTime& FileDate, QString& Application,
                                          float& Version) {
    FileIsValid = false;
    // Starts out as unreadable, so an exception caught by guarded leaves that problem in place.
    mFileProblem = FirmwareFileProblem(FirmwareFileProblem::Kind::Unreadable);
    // The image loaded for inspection is erased on every exit, whether valid or not.
    auto eraseImage = qScopeGuard([this] { mImage.erase(); });
    guarded("GetFileInformation",
            [&] { FileIsValid = inspectFile(FileName, FileType, FileSize, FileDate, Application, Version); });
}

void CFlashBootLoader::GetFileInformation_VBScript(const QVariant& FileName, QVariant& FileIsValid,
                                                   QVariant& FileType, QVariant& FileSize, QVariant& FileDate,
                                                   QVariant& Application, QVariant& Version) {
    // The variants act as in-out values: their current contents are converted in and the results
    // written back.
    bool valid = FileIsValid.toBool();
    qint32 type = FileType.toInt();
    qint32 size = FileSize.toInt();
    QDateTime date = FileDate.toDateTime();
    QString application = Application.toString();
    float version = Version.toFloat();
    GetFileInformation(FileName.toString(), valid, type, size, date, application, version);
    FileIsValid = valid;
    FileType = type;
    FileSize = size;
    FileDate = date;
    Application = application;
    Version = version;
}

bool CFlashBootLoader::ConvertToBinaryFile(const QString& FirmwareHexFile) {
    bool valid = false;
    qint32 type = FT_UNKNOWN, size = 0;
    QDateTime date;
    QString application;
    float version = 0;
    GetFileInformation(FirmwareHexFile, valid, type, size, date, application, version);
    if (!valid || type != FT_HEX) return false;

    bool converted = false;
    guarded("ConvertToBinaryFile", [&] {
        // GetFileInformation erased the image, so the hex file is loaded again.
        if (!loadFile(FirmwareHexFile, FT_HEX)) return;
        const QString output = FirmwareFile::binaryFileName(FirmwareHexFile);
        const QByteArray bytes = FirmwareFile::binaryFile(mImage);
        // An empty result means there is nothing to write, and false is returned.
        if (bytes.isEmpty()) return;
        QString error;
        if (!SafeFileWriter::writeWhole(output, bytes, error))
            throw LoaderFileError(QStringLiteral("Cannot write %1: %2").arg(output, error));
        converted = true;
    });
    return converted;
}

QString CFlashBootLoader::SelectFirmwareFile(const QString& DialogTitle, const QString& StartFolder) {
    QString chosen;
    guarded("SelectFirmwareFile", [&] {
        // Without a dialog the result is an empty path and no error is raised.
        if (!mFileDialog) return;
        const FirmwareFileChoice choice =
            mFileDialog->chooseFile(DialogTitle, StartFolder, text(151), text(152));
        if (!choice.failure.isEmpty()) {
            mLastErrorText = choice.failure;
            emit Error(kInternalError, mLastErrorText, QStringLiteral("SelectFirmwareFile"));
            return;
        }
        // A cancelled choice gives an empty path.
        chosen = choice.path.value_or(QString());
    });
    return chosen;
}

void CFlashBootLoader::setFileDialog(std::shared_ptr<FirmwareFileDialog> dialog) {
    mFileDialog = std::move(dialog);
}

QString CFlashBootLoader::ToHex2(quint8 bytDataByte) const { return FirmwareFile::toHex2(bytDataByte); }

QString CFlashBootLoader::MakeSRECString1(qint32 lngAdr, const QString& strData) const {
    // Needs at least 16 characters and uses only the first 16; any character above 0xFF gives an
    // empty result.
    if (strData.size() < 16) return {};
    QByteArray bytes(16, '\0');
    for (int i = 0; i < 16; ++i) {
        const char16_t code = strData[i].unicode();
        if (code > 0xFF) return {};
        bytes[i] = static_cast<char>(code);
    }
    return FirmwareFile::sRecordLine16(lngAdr, bytes);
}

// ---- tracing --------------------------------------------------------------------------------

void CFlashBootLoader::logSend(const QString& data) {
    // Nothing is traced when the data is empty or tracing is off; the file is written only when a
    // trace file name is set.
    if (data.isEmpty() || !mTrace) return;
    emit TraceSend(data);
    if (!mTraceFileName.isEmpty())
        AppendTraceLine(mTraceFileName, QStringLiteral("CMD: ") + data, mClock->now());
}

void CFlashBootLoader::logReceive(const QString& data) {
    if (data.isEmpty() || !mTrace) return;
    emit TraceReceive(data);
    if (!mTraceFileName.isEmpty())
        AppendTraceLine(mTraceFileName, QStringLiteral("RSP: ") + data, mClock->now());
}
