#pragma once

// Helpers shared by the files that implement CFlashBootLoader.

#include <QString>
#include <stdexcept>

// A firmware file that cannot be opened or read.
class LoaderFileError : public std::runtime_error {
public:
    explicit LoaderFileError(const QString& description) : std::runtime_error(description.toStdString()) {}
};
