/*
 * Drives a QSerialPort behind the SerialPort interface. Settings, handshaking and the port name
 * are recorded while the port is closed and applied when it opens. Incoming bytes collect in
 * mBuffer, which readLine cuts into lines through takeLine together with mPendingCr; both are
 * cleared whenever the port opens, closes or has its input cleared. Waiting goes through the
 * shared Clock, which also processes events while a line is awaited. Failures are thrown as
 * SerialPortError with a code and a message.
 */
#include "QtSerialPort.h"

#include <QStringList>

QtSerialPort::QtSerialPort(std::shared_ptr<Clock> clock) : mClock(std::move(clock)) {}

QtSerialPort::~QtSerialPort() {
    if (mPort.isOpen()) mPort.close();
}

// A number maps to a platform device name, and anything else is used as given. For example, 3
// gives COM3 on Windows and /dev/ttyS2 elsewhere, while 0 gives /dev/ttyS0.
QString QtSerialPort::deviceName(const QVariant& port) {
    bool isNumber = false;
    const int number = port.toInt(&isNumber);
    if (!isNumber) return port.toString();
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(number);
#else
    // COM1 is the first serial device.
    return QStringLiteral("/dev/ttyS%1").arg(qMax(0, number - 1));
#endif
}

// The text is stored before it is applied, so a bad text on an open port throws but stays stored
// for the next open.
void QtSerialPort::setSettings(const QString& settings) {
    mSettings = settings;
    if (mPort.isOpen()) applySettings();
}

// Expects "baud,parity,data bits,stop bits", such as "9600,n,8,1". Each field is trimmed and the
// parity letter is case-insensitive. Nothing reaches the port until all four fields have parsed.
void QtSerialPort::applySettings() {
    const QStringList parts = mSettings.split(QLatin1Char(','));
    auto invalid = [this] {
        return SerialPortError(SPE_INVALID_SETTINGS,
                               QStringLiteral("Invalid port settings \"%1\"").arg(mSettings));
    };
    if (parts.size() != 4) throw invalid();
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0) throw invalid();

    QSerialPort::Parity parity;
    const QString letter = parts[1].trimmed().toLower();
    if (letter == QLatin1String("n"))
        parity = QSerialPort::NoParity;
    else if (letter == QLatin1String("e"))
        parity = QSerialPort::EvenParity;
    else if (letter == QLatin1String("o"))
        parity = QSerialPort::OddParity;
    else if (letter == QLatin1String("m"))
        parity = QSerialPort::MarkParity;
    else if (letter == QLatin1String("s"))
        parity = QSerialPort::SpaceParity;
    else
        throw invalid();

    const int dataBits = parts[2].trimmed().toInt(&ok);
    // The range 5 to 8 matches QSerialPort's Data5 to Data8 enumerators, whose values are those
    // numbers, which makes the cast below valid.
    if (!ok || dataBits < 5 || dataBits > 8)
        throw SerialPortError(SPE_INVALID_SETTINGS,
                              QStringLiteral("%1 data bits are not supported by this port").arg(parts[2]));

    const QString stop = parts[3].trimmed();
    QSerialPort::StopBits stopBits;
    if (stop == QLatin1String("1"))
        stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        stopBits = QSerialPort::TwoStop;
    else
        throw invalid();

    // A pseudo-terminal accepts the settings without acting on them; a refusal is a real error.
    if (!mPort.setBaudRate(baud) || !mPort.setParity(parity) ||
        !mPort.setDataBits(static_cast<QSerialPort::DataBits>(dataBits)) || !mPort.setStopBits(stopBits))
        throw SerialPortError(
            SPE_INVALID_SETTINGS,
            QStringLiteral("The port refused the settings \"%1\": %2").arg(mSettings, mPort.errorString()));
}

void QtSerialPort::setHandshaking(int handshaking) {
    mHandshaking = handshaking;
    if (mPort.isOpen()) applyHandshaking();
}

void QtSerialPort::applyHandshaking() {
    // Qt offers one flow control at a time; "both" keeps the hardware lines, which carry the data safely.
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    // 1 selects XON/XOFF, while 2 and 3 select RTS/CTS; any other value, 0 included, turns flow
    // control off.
    if (mHandshaking == 1)
        flow = QSerialPort::SoftwareControl;
    else if (mHandshaking == 2 || mHandshaking == 3)
        flow = QSerialPort::HardwareControl;
    mPort.setFlowControl(flow);
}

void QtSerialPort::setBufferSizes(int, int) {
    // An unlimited read buffer holds at least what was asked for and never drops a character.
    mPort.setReadBufferSize(0);
}

// Closing drops buffered input. Opening an open port does nothing. If the settings or handshaking
// fail, the port is closed before the error is rethrown, so a failed open always leaves it closed.
void QtSerialPort::setOpen(bool open) {
    if (!open) {
        if (mPort.isOpen()) mPort.close();
        mBuffer.clear();
        mPendingCr = false;
        return;
    }
    if (mPort.isOpen()) return;
    const QString name = deviceName(mPortNumber);
    mPort.setPortName(name);
    if (!mPort.open(QIODevice::ReadWrite))
        throw SerialPortError(SPE_OPEN_FAILED,
                              QStringLiteral("Cannot open port %1: %2").arg(name, mPort.errorString()));
    try {
        applySettings();
        applyHandshaking();
    } catch (...) {
        mPort.close();
        throw;
    }
    mBuffer.clear();
    mPendingCr = false;
}

void QtSerialPort::requireOpen() const {
    if (!mPort.isOpen()) throw SerialPortError(SPE_NOT_OPEN, QStringLiteral("The port is not open"));
}

void QtSerialPort::write(const QByteArray& bytes) {
    requireOpen();
    if (mPort.write(bytes) != bytes.size())
        throw SerialPortError(SPE_IO, QStringLiteral("Write failed: %1").arg(mPort.errorString()));
    // Hand the bytes to the device before any reply is awaited.
    while (mPort.bytesToWrite() > 0) {
        // Each wait allows 1000 ms; a second in which no byte leaves throws.
        if (!mPort.waitForBytesWritten(1000))
            throw SerialPortError(SPE_IO, QStringLiteral("Write failed: %1").arg(mPort.errorString()));
    }
}

// Blocks for up to waitMs only when Qt holds nothing yet, then appends whatever Qt has to mBuffer.
void QtSerialPort::fetch(int waitMs) {
    if (mPort.bytesAvailable() == 0) mPort.waitForReadyRead(waitMs);
    mBuffer += mPort.readAll();
}

// The deadline runs from the call, using the current read timeout. Each round first tries to take
// a complete buffered line, then processes events and waits at most 10 ms, so a 10000 ms timeout
// takes about a thousand rounds. An expired deadline returns an empty array.
QByteArray QtSerialPort::readLine() {
    requireOpen();
    QByteArray line;
    const qint64 deadline = mClock->elapsedMs() + mReadTimeout;
    for (;;) {
        if (takeLine(mBuffer, mPendingCr, line)) return line;
        const qint64 left = deadline - mClock->elapsedMs();
        if (left <= 0) return {};
        mClock->processEvents();
        fetch(static_cast<int>(qMin<qint64>(left, 10)));
    }
}

// Hands over everything buffered plus what Qt holds now, without waiting, and resets mPendingCr
// along with the buffer.
QByteArray QtSerialPort::readAll() {
    requireOpen();
    fetch(0);
    QByteArray all;
    all.swap(mBuffer);
    mPendingCr = false;
    return all;
}

// Counts bytes that neither readLine nor readAll has taken yet, after pulling in what has arrived;
// a closed port reports 0 instead of throwing.
int QtSerialPort::bytesWaiting() {
    if (!mPort.isOpen()) return 0;
    fetch(0);
    return static_cast<int>(mBuffer.size());
}

// The local buffer is emptied even when the port is closed; when open, Qt's read buffer is drained
// and the driver's input queue discarded too.
void QtSerialPort::clearInput() {
    mBuffer.clear();
    mPendingCr = false;
    if (!mPort.isOpen()) return;
    mPort.readAll();
    mPort.clear(QSerialPort::Input);
}

void QtSerialPort::clearOutput() {
    if (mPort.isOpen()) mPort.clear(QSerialPort::Output);
}

void QtSerialPort::setBreak(bool on) {
    requireOpen();
    // Pseudo-terminals have no break condition; the request is then simply without effect.
    mPort.setBreakEnabled(on);
}
