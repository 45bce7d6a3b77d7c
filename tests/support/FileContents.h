#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// What a test reads back from the files a run wrote.
class FileContents {
public:
    // The file's bytes; "<missing: path>" when it cannot be read, so a failed comparison names the file.
    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing: ") + path.toUtf8() + ">";
    }

    // Where two files part, shown around the first differing byte; empty when they are the same.
    static QString firstDifference(const QByteArray& actual, const QByteArray& expected) {
        qsizetype i = 0;
        while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
        if (i == actual.size() && i == expected.size()) return {};
        return QStringLiteral("first difference at byte %1:\n  actual:   %2\n  expected: %3")
            .arg(i)
            .arg(QString::fromUtf8(actual.mid(qMax<qsizetype>(0, i - 30), 60)))
            .arg(QString::fromUtf8(expected.mid(qMax<qsizetype>(0, i - 30), 60)));
    }

    // The commands a virtual instrument logged, one a line.
    static QStringList commandsIn(const QString& logFile) {
        QFile f(logFile);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};
