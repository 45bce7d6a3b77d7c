#pragma once

#include <clocale>
#include <string>

// While it lives, numbers that C libraries print (libxlsxwriter, GDAL) keep the point, whatever LC_NUMERIC
// the program took from the environment (QCoreApplication adopts the user's; German settings would give
// "150,1" in a workbook's XML). The earlier setting comes back afterwards. The program is single-threaded.
class ScopedCNumericLocale {
public:
    ScopedCNumericLocale() {
        if (const char* now = std::setlocale(LC_NUMERIC, nullptr)) mPrevious = now;
        std::setlocale(LC_NUMERIC, "C");
    }
    ~ScopedCNumericLocale() {
        if (!mPrevious.empty()) std::setlocale(LC_NUMERIC, mPrevious.c_str());
    }
    ScopedCNumericLocale(const ScopedCNumericLocale&) = delete;
    ScopedCNumericLocale& operator=(const ScopedCNumericLocale&) = delete;

private:
    std::string mPrevious;
};
