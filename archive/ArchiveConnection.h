#pragma once

#include <QString>
#include <optional>

// Where an archive lives, read from its connection text: "sqlite:PATH" for a file of the embedded database,
// "postgresql://user@host:port/db" (a socket folder instead of a host: "postgresql://user@/db?host=/folder")
// for a shared server.
struct ArchiveConnection {
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    QString path;  // SQLite: the database file
    QString user, password, host, database;
    int port = -1;

    // The Qt SQL driver's name.
    QString driverName() const;
    // The text again, without a password.
    QString displayText() const;

    // None when the text is neither form; `message` says why (English, for the log and the tests; the
    // command line presents its own text).
    static std::optional<ArchiveConnection> parse(const QString& text, QString* message = nullptr);
    // The embedded archive: a file in LUMORA_SETTINGS_DIR when that is set (tests, portable installs), else
    // in the user's data folder.
    static QString defaultText();
};
